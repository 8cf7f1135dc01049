# Which game library may use which. Each game folder under src/ has a level; a game library may
# use the engine (src/platform) and the game libraries of lower levels, never one of its own
# level or above. Where two components must talk both ways, the lower library owns a small
# interface that the higher one implements (menus/ControleMenus.h), or raises a bound event.
# The engine never uses the game. A subfolder (world/pools) has the level of its folder.
#
# Checked twice: the link dependencies of every library when CMake configures (hop_check_layers),
# and the #include lines of every library's folder when it builds (CheckIncludes.cmake).
set(HOP_LAYERS
  "state text audio camera world"   # 1: saved state, texts, sound, camera, world objects
  "services"                        # 2: ads, analytics, notifications, sharing
  "menus"                           # 3: menus and HUD
  "solo crowd"                      # 4: the run modes
  "competitor swing"                # 5: built on the solo run
)

# The level of a folder under src/ ("menus", "world/pools", "platform/core"): 0 for the engine,
# empty for a folder the table does not list.
function(hop_layer_of folder out)
  string(REGEX REPLACE "/.*" "" top "${folder}")
  if(top STREQUAL "platform")
    set(${out} 0 PARENT_SCOPE)
    return()
  endif()
  set(level 0)
  foreach(row IN LISTS HOP_LAYERS)
    math(EXPR level "${level} + 1")
    string(REPLACE " " ";" names "${row}")
    if(top IN_LIST names)
      set(${out} ${level} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The folders a library in `folder` may include from (besides its own and third-party headers).
function(hop_allowed_folders folder out)
  hop_layer_of("${folder}" mine)
  set(allowed platform)
  if(mine GREATER 0)
    set(level 0)
    foreach(row IN LISTS HOP_LAYERS)
      math(EXPR level "${level} + 1")
      if(level LESS mine)
        string(REPLACE " " ";" names "${row}")
        list(APPEND allowed ${names})
      endif()
    endforeach()
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Fails the configuration when a library links one it may not use.
function(hop_check_layers)
  get_property(libraries GLOBAL PROPERTY HOP_LIBRARIES)
  set(errors "")
  foreach(lib IN LISTS libraries)
    get_target_property(folder ${lib} HOP_FOLDER)
    hop_layer_of("${folder}" level)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      if(NOT dep IN_LIST libraries)
        continue()
      endif()
      get_target_property(dep_folder ${dep} HOP_FOLDER)
      hop_layer_of("${dep_folder}" dep_level)
      string(REGEX REPLACE "/.*" "" top "${folder}")
      string(REGEX REPLACE "/.*" "" dep_top "${dep_folder}")
      if(NOT dep_level EQUAL 0 AND NOT dep_level LESS level AND NOT top STREQUAL dep_top)
        string(APPEND errors "\n  ${lib} (src/${folder}, level ${level}) may not use "
               "${dep} (src/${dep_folder}, level ${dep_level})")
      endif()
    endforeach()
  endforeach()
  if(errors)
    message(FATAL_ERROR "Library layers (cmake/Layers.cmake):${errors}")
  endif()
endfunction()
