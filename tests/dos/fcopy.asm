; FCOPY.EXE, an MZ executable: FCOPY IN OUT copies the file IN (up to 32 KB) to OUT through
; DOS's handle calls. Ends with 0, or 2 when IN does not open, 3 when OUT cannot be made,
; 1 when the command tail does not name two files.
        bits 16
        org 0
%define AT(label) (label - code)

header: db 'MZ'
        dw (image_end - header) % 512          ; bytes in the last page
        dw (image_end - header + 511) / 512    ; pages of 512 bytes
        dw 0                                   ; relocations
        dw (code - header) / 16                ; header paragraphs
        dw 0x0800                              ; extra paragraphs needed (32 KB of buffer)
        dw 0xFFFF
        dw 0                                   ; SS, relative to the image
        dw AT(stack_top)                       ; SP
        dw 0                                   ; checksum
        dw 0                                   ; IP
        dw 0                                   ; CS, relative to the image
        dw 0x1C                                ; relocation table
        dw 0                                   ; overlay
        times 32 - ($ - header) db 0

code:   mov ax, cs
        mov ds, ax                 ; our data; ES is still the PSP
        mov si, 0x81
        mov di, AT(inname)
        call word_from_tail
        jc .usage
        mov di, AT(outname)
        call word_from_tail
        jc .usage
        mov dx, AT(inname)
        mov ax, 0x3D00             ; open for reading
        int 0x21
        jc .in_error
        mov bx, ax
        mov dx, AT(buffer)
        mov cx, 0x8000
        mov ah, 0x3F               ; read
        int 0x21
        jc .in_error
        mov [AT(count)], ax
        mov ah, 0x3E
        int 0x21
        mov dx, AT(outname)
        xor cx, cx
        mov ah, 0x3C               ; create
        int 0x21
        jc .out_error
        mov bx, ax
        mov dx, AT(buffer)
        mov cx, [AT(count)]
        mov ah, 0x40               ; write
        int 0x21
        jc .out_error
        mov ah, 0x3E
        int 0x21
        xor al, al
        jmp .exit
.usage: mov al, 1
        jmp .exit
.in_error:
        mov al, 2
        jmp .exit
.out_error:
        mov al, 3
.exit:  mov ah, 0x4C
        int 0x21

; The next blank-separated word of the tail at ES:SI into DS:DI, ending in a zero byte;
; carry when there is none.
word_from_tail:
.blank: mov al, [es:si]
        cmp al, ' '
        jne .first
        inc si
        jmp .blank
.first: cmp al, 13
        je .none
        mov cx, 64
.copy:  mov al, [es:si]
        cmp al, ' '
        je .end
        cmp al, 13
        je .end
        mov [di], al
        inc si
        inc di
        loop .copy
.end:   mov byte [di], 0
        clc
        ret
.none:  stc
        ret

inname  times 65 db 0
outname times 65 db 0
count   dw 0
stack   times 256 db 0
stack_top:
image_end:
buffer:
