; SCREEN.COM: fills the whole 80 x 25 text screen through B800:0000 (red, a title on row 1),
; waits for a key and ends with the key's character code as its exit code.
        org 0x100
        mov ax, 0x0003             ; 80 x 25 colour text
        int 0x10
        mov ah, 0x01               ; no cursor
        mov cx, 0x2000
        int 0x10
        mov ax, 0xB800
        mov es, ax
        xor di, di
        mov ax, 0x4020             ; blank on red
        mov cx, 80 * 25
        cld
        rep stosw
        mov si, title
        xor di, di
        mov ah, 0x4F               ; white on red
.title: lodsb
        test al, al
        jz .wait
        stosw
        jmp .title
.wait:  xor ah, ah                 ; wait for a key
        int 0x16
        mov ah, 0x4C
        int 0x21
title   db 'QUORRA FULL SCREEN TEST: PRESS A KEY', 0
