#pragma once
#include <memory>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Services.h"

namespace desktop {

// Promotion videos through FFmpeg's libavformat, libavcodec and libswscale: the picture stream is
// decoded on the frame loop, a frame when its time comes, into an RGBA picture at most kMaxWidth
// wide; sound streams are left alone (promotion videos play muted). Playback loops.
class FfmpegVideoPlayer final : public engine::VideoPlayer {
  public:
    static constexpr int kMaxWidth = 640;
    // A bigger video is refused: 1280 x 720, either way up.
    static constexpr int kMaxWidthSide = 1280;
    static constexpr int kMaxHeightSide = 720;
    // The demuxers a promotion may use: MP4 (and its family) and WebM (Matroska's).
    static constexpr const char* kContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
    static bool withinBounds(int w, int h);

    FfmpegVideoPlayer();
    ~FfmpegVideoPlayer() override;
    FfmpegVideoPlayer(const FfmpegVideoPlayer&) = delete;
    FfmpegVideoPlayer& operator=(const FfmpegVideoPlayer&) = delete;

    bool open(const std::string& path, std::string* error) override;
    // Reads, probes and decodes the first frame on a thread of its own.
    std::shared_ptr<PendingOpen> openLater(const std::string& path) override;
    bool finishOpen(PendingOpen& pending, std::string* error) override;
    void play() override;
    void stop() override;
    bool isPlaying() const override { return playing_; }
    void advance(double seconds) override;
    std::shared_ptr<const engine::Picture> frame() const override { return picture_; }
    // Frames shown since the file was opened (tests).
    long framesShown() const { return shown_; }
    // Whether a job of its own thread is still running (a headless run gives it a moment
    // between steps, as it gives the network).
    bool working() const { return working_.load() > 0; }

  private:
    struct Decoder;
    struct Prepared;  // a file opened and its first frame decoded, not yet the player's
    static std::shared_ptr<Prepared> prepare(const std::string& path, std::string* error);
    static bool decodeInto(Decoder& d, engine::Picture& picture);
    void adopt(Prepared& p);
    bool decodeNext();  // the next frame into the picture; false at the end or on an error
    void close();
    std::mutex mutex_;
    std::vector<std::thread> openers_;  // joined when the player goes
    std::atomic<int> working_{0};
    std::unique_ptr<Decoder> d_;
    std::shared_ptr<engine::Picture> picture_;
    bool playing_ = false;
    double clock_ = 0, nextAt_ = 0;
    long shown_ = 0;
};

}  // namespace desktop
