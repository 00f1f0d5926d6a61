# Run at every build (cmake -DROOT=<source tree> -P CheckLayers.cmake): fails when a file of a
# layer includes a header of a layer above it, or game code includes a platform's header, so the
# seam a platform plugs into stays plain. The layers, from the bottom:
#   engine -> records -> game modules -> content -> art, automation, houseads -> session
#   -> platform -> app
# (art, automation and render need only the engine; a platform uses art, automation and render,
# the draw list it plays; the desktop program and the page's entry point hand the session their
# services). The studio's service library (services) stands on the engine
# alone: the game modules use it, it includes none of them.
set(game_modules board crates economy progression ui services game)
# Platform libraries' headers, and the platforms' own folders.
set(platform_headers "SDL[^/\"]*\\.h|curl/|libavcodec/|libavformat/|libavutil/|libswscale/|libnotify/|gio/|glib\\.h|emscripten")

function(forbid folders pattern why)
  foreach(folder ${folders})
    file(GLOB_RECURSE files ${ROOT}/src/${folder}/*.h ${ROOT}/src/${folder}/*.cpp)
    foreach(f ${files})
      file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${pattern})")
      if(hits)
        file(RELATIVE_PATH rel ${ROOT} ${f})
        list(GET hits 0 first)
        string(STRIP "${first}" first)
        message(SEND_ERROR "${rel}: ${first}: ${why}")
      endif()
    endforeach()
  endforeach()
endfunction()

set(below_platform engine records ${game_modules} content art automation houseads session render)
forbid("${below_platform}" "${platform_headers}" "only src/platform includes a platform's headers")
forbid("${below_platform}" "platform/|app/" "the platform and the app sit above this layer")
forbid("art" "automation/|houseads/" "art stands beside automation and the house adverts")
forbid("automation" "art/|houseads/" "automation stands beside art and the house adverts")
forbid("houseads" "art/|automation/" "the house adverts stand beside art and automation")
forbid("platform/sdl;platform/desktop" "app/|houseads/|session/" "a platform does not reach up to the app")
forbid("engine;records;${game_modules};content;art;automation;houseads;render" "session/"
       "the session sits above the game, its content and its house adverts")
forbid("platform/web" "app/|platform/sdl/|platform/desktop/"
       "the page's platform does not reach into the desktop program or its platform")
# The studio's service library is reused across its games: the game hands it what it needs
# through services/QVGameHooks.h, so it includes nothing of a game.
forbid("services" "records/|board/|crates/|economy/|progression/|ui/|game/|content/|houseads/"
       "the service library knows no game: hand it what it needs through services/QVGameHooks.h")
# The draw list is built from the engine's scene alone, for every platform to play.
forbid("render" "records/|board/|crates/|economy/|progression/|ui/|services/|game/|content/|art/|automation/|houseads/|session/"
       "the draw list knows the engine's scene only")
forbid("engine" "render/" "the draw list sits above the engine")
forbid("engine;records;${game_modules}" "content/" "the content sits above the game")
forbid("engine;records" "board/|crates/|economy/|progression/|ui/|services/|game/" "the game modules sit above this layer")
forbid("engine" "records/" "the records sit above the engine")
