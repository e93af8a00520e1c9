; mul8.asm: 8-bit multiplication by repeated addition (library libmath).

        list    p=XT1440
STATUS  equ     0x03

        global  mul8, mul8_arg

MATHVARS udata
mul8_arg res    1               ; second factor
mul8_cnt res    1
mul8_res res    1

MUL8    code
mul8                            ; W = W * mul8_arg, low byte
        banksel mul8_cnt
        movwf   mul8_cnt
        clrf    mul8_res
        movf    mul8_cnt, f
        btfsc   STATUS, 2       ; nothing to add
        goto    mul8_done
mul8_loop
        movf    mul8_arg, w
        addwf   mul8_res, f
        decfsz  mul8_cnt, f
        goto    mul8_loop
mul8_done
        movf    mul8_res, w
        return

        end
