# The stories that both the Windows end-to-end tests (tests/e2e) and the Qt tests (tests/qt)
# tell: each test program compiles them with its own Fixture.h.
set(lumtex_stories
  ${CMAKE_CURRENT_LIST_DIR}/BytesStories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColourStories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentStories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExitStories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FaultStories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutStories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowStories.cpp
)
