// The smallest emscripten page: what loading any wasm program costs (the start benchmark's
// yardstick).
int main() {
    return 0;
}
