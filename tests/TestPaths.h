#pragma once
// Where this build put the program, the notification capture server and the tables the tests
// read. Each test program gets them from one small file the build writes (test_paths_*.cpp in
// the build folder), included into every test file through the compiler's -include: no other
// test object carries a path of the tree in its flags, so a clone in another folder finds them
// all in the compiler cache. ZEPHYRA_BIN, NOTIFY_CAPTURE_BIN and ZEPHYRA_DATA_DIR name these.
extern const char* const zephyraTestBin;
extern const char* const zephyraTestNotifyCaptureBin;
extern const char* const zephyraTestDataDir;
