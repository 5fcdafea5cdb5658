# Writes OUTPUT: the identifier of one build of the program and its stacks' module, a time and a
# random part, so that no two builds share it.
string(TIMESTAMP made "%Y%m%dT%H%M%SZ" UTC)
string(RANDOM LENGTH 16 ALPHABET 0123456789abcdef random)
file(WRITE "${OUTPUT}"
     "#pragma once\n// Made for each build of the program and its stacks' module.\n"
     "#define TALLOWMARK_STACKS_BUILD_ID \"${made}-${random}\"\n")
