#pragma once
#include "engine/SaveStore.h"

namespace Zephyra {

// The two tutorials' completion flags as the store keeps them: a flag is set while its key
// exists (set writes 1, clear deletes the key). Many features wait for them.
struct TutorialFlags {
    static constexpr const char* kTut1 = "TUT_1_COMPLETE";
    static constexpr const char* kTut2 = "TUT_2_COMPLETE";

    static bool TUT_1_COMPLETE(const engine::SaveStore& s) { return s.hasKey(kTut1); }
    static bool TUT_2_COMPLETE(const engine::SaveStore& s) { return s.hasKey(kTut2); }
    static bool TUTCompleted(const engine::SaveStore& s) {
        return TUT_1_COMPLETE(s) && TUT_2_COMPLETE(s);
    }
    static void set(engine::SaveStore& s, const char* key, bool on) {
        if (on)
            s.writeInt(key, 1);
        else
            s.deleteKey(key);
    }
};

}  // namespace Zephyra
