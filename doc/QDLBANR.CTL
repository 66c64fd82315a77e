b0b
b0d
b4f
b0f
b0c
b0e
b0a
b0e
b09
b0c
