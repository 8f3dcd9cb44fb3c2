# The lists of sources every build of the game takes: the desktop's (the root
# CMakeLists.txt), the browser's (platform/web/CMakeLists.txt) and any other,
# so that a file added to the game or the platform is built everywhere.
# DUSKMARROW_ROOT is the repository's root.

# The platform's shared parts (platform/README.md).
file(GLOB DUSKMARROW_PLATFORM_SOURCES CONFIGURE_DEPENDS ${DUSKMARROW_ROOT}/platform/*.cpp)
# The window: its loop, menu, keyboard and pads, the same for the desktop and
# the page, and the desktop window's own part (the page has its own).
file(GLOB DUSKMARROW_WINDOW_SOURCES CONFIGURE_DEPENDS ${DUSKMARROW_ROOT}/platform/sdl/*.cpp)
set(DUSKMARROW_DESKTOP_WINDOW_SOURCES ${DUSKMARROW_ROOT}/platform/sdl/SdlWindow.cpp)
list(REMOVE_ITEM DUSKMARROW_WINDOW_SOURCES ${DUSKMARROW_DESKTOP_WINDOW_SOURCES})
# Sending the best run to a leaderboard: through libcurl on the Linux desktop
# (the root CMakeLists.txt), and not offered on the page and on Windows.
set(DUSKMARROW_BOARD_SENDER_SOURCES ${DUSKMARROW_ROOT}/platform/sdl/CurlBoardSender.cpp)
set(DUSKMARROW_NO_BOARD_SENDER_SOURCES ${DUSKMARROW_ROOT}/platform/sdl/NoBoardSender.cpp)
list(REMOVE_ITEM DUSKMARROW_WINDOW_SOURCES ${DUSKMARROW_BOARD_SENDER_SOURCES}
                                           ${DUSKMARROW_NO_BOARD_SENDER_SOURCES})
# No window: a back buffer in memory, driven by a script.
file(GLOB DUSKMARROW_HEADLESS_SOURCES CONFIGURE_DEPENDS ${DUSKMARROW_ROOT}/platform/headless/*.cpp)

# The game itself, less the program's entry.
file(GLOB DUSKMARROW_GAME_SOURCES CONFIGURE_DEPENDS
  ${DUSKMARROW_ROOT}/app/*.cpp ${DUSKMARROW_ROOT}/assets/*.cpp ${DUSKMARROW_ROOT}/world/*.cpp
  ${DUSKMARROW_ROOT}/player/*.cpp ${DUSKMARROW_ROOT}/enemies/*.cpp
  ${DUSKMARROW_ROOT}/bosses/*.cpp ${DUSKMARROW_ROOT}/stages/*.cpp)
set(DUSKMARROW_MAIN_SOURCE ${DUSKMARROW_ROOT}/app/main.cpp)
list(REMOVE_ITEM DUSKMARROW_GAME_SOURCES ${DUSKMARROW_MAIN_SOURCE})

# The headless runner, with the route's keys it can play.
file(GLOB DUSKMARROW_RUNNER_SOURCES CONFIGURE_DEPENDS ${DUSKMARROW_ROOT}/tools/runner/*.cpp)
set(DUSKMARROW_ROUTE_SOURCES ${DUSKMARROW_ROOT}/tools/bot/Route.cpp)
