; HELLO.COM: prints a greeting and its command tail in brackets, and ends with the exit code
; that the tail starts with (a decimal number, 0 when there is none).
        org 0x100
        mov dx, greeting
        mov ah, 0x09
        int 0x21
        mov dl, '['
        mov ah, 0x02
        int 0x21
        xor cx, cx
        mov cl, [0x80]          ; tail length
        mov si, 0x81
.tail:  jcxz .closed
        mov dl, [si]
        mov ah, 0x02
        int 0x21
        inc si
        dec cx
        jmp .tail
.closed:
        mov dx, closing
        mov ah, 0x09
        int 0x21
        ; the exit code: the first decimal number of the tail
        mov si, 0x81
        xor cl, cl
        mov cl, [0x80]
        xor bx, bx              ; bl = value
.skip:  jcxz .done
        mov al, [si]
        cmp al, ' '
        jne .digits
        inc si
        dec cx
        jmp .skip
.digits:
        jcxz .done
        mov al, [si]
        sub al, '0'
        cmp al, 9
        ja .done
        mov ah, bl
        shl bl, 1
        shl ah, 3
        add bl, ah
        add bl, al
        inc si
        dec cx
        jmp .digits
.done:  mov al, bl
        mov ah, 0x4C
        int 0x21
greeting db 'Hello from DOS', 13, 10, '$'
closing  db ']', 13, 10, '$'
