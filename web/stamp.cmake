# Writes the page's shell and its service worker with the build's stamp in them: a SHA-256 over
# every file the page keeps (the wasm, the script, the data file, the fonts, the icons, the
# shell's and the worker's sources). What the page keeps from one visit to the next (its offline
# copy, the first screen's pictures) is used only by the build that made it, and any change to
# one of those files is a new build for the players' browsers.
#   cmake -DFILES="a;b;..." -DIN="index.html;sw.js" -DOUT="out/index.html;out/sw.js" -P stamp.cmake
set(all "")
foreach(f IN LISTS FILES)
  file(SHA256 ${f} h)
  string(APPEND all "${h}")
endforeach()
string(SHA256 stamp "${all}")
foreach(in out IN ZIP_LISTS IN OUT)
  file(READ ${in} text)
  string(REPLACE "@ZEPHYRA_BUILD@" "${stamp}" text "${text}")
  file(WRITE ${out} "${text}")
endforeach()
