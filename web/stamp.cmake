# Writes the page's shell with the build's stamp (the wasm's SHA-256) in it: what the page keeps
# from one visit to the next (the first screen's pictures) is used only by the build that made it.
#   cmake -DWASM=... -DIN=... -DOUT=... -P stamp.cmake
file(SHA256 ${WASM} stamp)
file(READ ${IN} text)
string(REPLACE "@ZEPHYRA_BUILD@" "${stamp}" text "${text}")
file(WRITE ${OUT} "${text}")
