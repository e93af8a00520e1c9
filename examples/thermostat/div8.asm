; div8.asm: 8-bit division by repeated subtraction (library libmath).

        list    p=XT1440
STATUS  equ     0x03

        global  div8, div8_arg

DIVVARS udata
div8_arg res    1               ; divisor
div8_q  res     1

DIV8    code
div8                            ; W = W / div8_arg
        banksel div8_q
        clrf    div8_q
div8_loop
        incf    div8_q, f
        subwf   div8_arg, w
        btfsc   STATUS, 0
        goto    div8_loop
        movf    div8_q, w
        return

        end
