#pragma once
// The game with its real web client, picture decoder and video player, against our control
// server (or a raw peer) on 127.0.0.1, with the service library's log view to read its lines.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "HubGame.h"
#include "NetPeers.h"
#include "engine/Graphic.h"
#include "platform/desktop/CurlWebClient.h"
#include "platform/desktop/FfmpegVideoPlayer.h"
#include "platform/sdl/SdlPictureDecoder.h"
#include "server/ControlServer.h"

class NetGame : public HubGame {
  protected:
    std::filesystem::path dir;  // the server's folder and the game's data folder
    desktop::CurlWebClient web;
    sdl::SdlPictureDecoder pictures;
    desktop::FfmpegVideoPlayer video;
    std::unique_ptr<zephyra_server::ControlServer> server;
    std::string serverBase;

    void SetUp() override {
        HubGame::SetUp();
        char tmpl[] = "/tmp/zephyra-net-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* d : {"www/answers", "www/PromoImages", "www/PromoVideos", "data"})
            std::filesystem::create_directories(dir / d);
        config.saveDir = (dir / "data").string();
        config.web = &web;
        config.pictures = &pictures;
        config.video = &video;
        config.logView = true;
    }
    void TearDown() override {
        HubGame::TearDown();
        if (server) server->stop();
        std::filesystem::remove_all(dir);
    }

    void put(const std::string& rel, const std::string& bytes) {
        std::ofstream(dir / "www" / rel, std::ios::binary) << bytes;
    }
    // Our server on an ephemeral port, answering the game's bundle with `xml`.
    void serve(const std::string& xml) {
        put("answers/com.quorvane.zephyra.xml", xml);
        server = std::make_unique<zephyra_server::ControlServer>((dir / "www").string());
        int port = server->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        server->start();
        serverBase = "http://127.0.0.1:" + std::to_string(port) + "/GSrvrsControl/";
        config.adControlUrl = serverBase;
    }

    // Steps a frame at a time, letting real time pass too, until `done` or `ms` of real time.
    bool stepUntil(const std::function<bool()>& done, int ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            steps(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string logText() {
        engine::GameObject* o = object("QVLogScrollView/Viewport/LogText");
        return o ? o->getComponent<engine::Text>()->text : "";
    }
    bool logged(const std::string& part) { return logText().find(part) != std::string::npos; }
};
