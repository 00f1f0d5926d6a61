# The build's layer check on small trees of one file each (cmake -DSOURCE=<tree> -DWORK=<scratch>
# -P test_CheckLayers.cmake): every include that breaks a seam stops it and names the file; every
# include the layers allow passes.
set(check ${SOURCE}/cmake/CheckLayers.cmake)
set(failures 0)

# One case: a file at src/<file> holding `#include <header>`; `stops` says whether the check must
# fail on it.
function(layer_case file header stops)
  string(MAKE_C_IDENTIFIER "${file}" id)
  set(root ${WORK}/${id})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/src/${file} "#pragma once\n#include \"${header}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(stops AND (rc EQUAL 0 OR NOT err MATCHES "src/${file}: #include \"${header}\""))
    message(SEND_ERROR "src/${file} including ${header} was let through:\n${err}")
  elseif(NOT stops AND NOT rc EQUAL 0)
    message(SEND_ERROR "src/${file} including ${header} was stopped:\n${err}")
  endif()
  file(REMOVE_RECURSE ${root})
endfunction()

# The studio's service library knows no game.
layer_case(services/QVProbe.h board/GridManager.h ON)
layer_case(services/QVProbe.cpp crates/BoxManager.h ON)
layer_case(services/QVProbe.h economy/Coin2XManager.h ON)
layer_case(services/QVProbe.h progression/LevelManager.h ON)
layer_case(services/QVProbe.h ui/GUIManager.h ON)
layer_case(services/QVProbe.h records/DataProvider.h ON)
layer_case(services/QVProbe.h game/ServiceHooks.h ON)
layer_case(services/QVProbe.h content/GameScene.h ON)
layer_case(services/QVProbe.h houseads/HouseAdService.h ON)
layer_case(services/QVProbe.h SDL.h ON)
layer_case(services/QVProbe.h engine/Scene.h OFF)
layer_case(services/QVProbe.h services/QVGameHooks.h OFF)
# The game implements the library's hooks.
layer_case(game/Probe.h services/QVGameHooks.h OFF)
layer_case(ui/Probe.h services/QVGameHooks.h OFF)
# The page's platform stays out of the desktop program and its platforms.
layer_case(platform/web/Probe.h app/GameSession.h ON)
layer_case(platform/web/Probe.h platform/sdl/SdlWindow.h ON)
layer_case(platform/web/Probe.h platform/desktop/CurlWebClient.h ON)
layer_case(platform/web/Probe.h session/SessionClock.h OFF)
# The draw list stands on the engine; the platforms play it.
layer_case(render/Probe.h engine/Scene.h OFF)
layer_case(render/Probe.h ui/GUIManager.h ON)
layer_case(render/Probe.h art/ArtLibrary.h ON)
layer_case(render/Probe.h SDL.h ON)
layer_case(render/Probe.h platform/sdl/Renderer.h ON)
layer_case(engine/Probe.h render/DrawList.h ON)
layer_case(platform/sdl/Probe.h render/DrawList.h OFF)
layer_case(platform/web/Probe.h render/DrawList.h OFF)
# The one session sits above the game; the platforms' entry points use it.
layer_case(content/Probe.h session/Session.h ON)
layer_case(houseads/Probe.h session/Session.h ON)
layer_case(platform/sdl/Probe.h session/Session.h ON)
layer_case(session/Probe.h content/GameScene.h OFF)
layer_case(session/Probe.h houseads/HouseAdService.h OFF)
layer_case(session/Probe.h records/SqliteSaveStore.h OFF)
layer_case(session/Probe.h platform/web/BrowserSaveStore.h ON)
layer_case(app/Probe.h session/Session.h OFF)
layer_case(platform/web/Probe.h session/Session.h OFF)
# The older seams still hold.
layer_case(engine/Probe.h records/GameData.h ON)
layer_case(board/Probe.h content/GameScene.h ON)
layer_case(content/Probe.h platform/sdl/SdlWindow.h ON)
layer_case(session/Probe.h app/GameSession.h ON)
