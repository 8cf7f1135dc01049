# The system libraries the game's program loads only when it first calls into them: a headless
# run (tests, bots, benchmarks) opens no window, font or desktop notification, and so never
# maps SDL, SDL_ttf, libnotify and the fifty libraries they bring along (X11, Wayland,
# PulseAudio, FreeType, GLib...). Tests and tools link them as usual.
#
# The program defines each function it calls itself, as a jump through a table whose entries
# start out at a loader: the first call into a library loads it (src/platform/app/LateLibrary.cpp)
# and fills its table, then goes on to the function; later calls cost one indirect jump.
# A call to a function missing from a list below fails to link (undefined reference): add it.
set(HOP_LATE_LIBRARIES SDL2::SDL2 SDL2_ttf::SDL2_ttf PkgConfig::LIBNOTIFY)
set(HOP_LATE_SDL2
  SDL_AudioStreamAvailable SDL_AudioStreamFlush SDL_AudioStreamGet SDL_AudioStreamPut
  SDL_CloseAudioDevice SDL_LockAudioDevice SDL_MixAudioFormat SDL_OpenAudioDevice
  SDL_PauseAudioDevice SDL_UnlockAudioDevice
  SDL_ConvertSurfaceFormat SDL_CreateWindow SDL_DestroyWindow SDL_FreeAudioStream SDL_FreeSurface
  SDL_GL_CreateContext SDL_GL_DeleteContext SDL_GL_GetCurrentContext SDL_GL_GetDrawableSize
  SDL_GL_MakeCurrent SDL_GL_ResetAttributes SDL_GL_SetAttribute SDL_GL_SetSwapInterval
  SDL_GL_SwapWindow SDL_GameControllerClose SDL_GameControllerFromInstanceID
  SDL_GameControllerGetJoystick SDL_GameControllerName SDL_GameControllerOpen
  SDL_GameControllerRumble SDL_GetCurrentVideoDriver SDL_GetError SDL_GetPrefPath
  SDL_GetWindowID SDL_GetWindowSize SDL_InitSubSystem
  SDL_IsGameController SDL_JoystickInstanceID SDL_LockSurface SDL_NewAudioStream SDL_OpenURL
  SDL_PollEvent SDL_QuitSubSystem SDL_RWFromConstMem SDL_SetClipboardText SDL_SetWindowSize
  SDL_SetWindowTitle SDL_UnlockSurface SDL_free)
set(HOP_LATE_SDL2_TTF
  TTF_CloseFont TTF_FontHeight TTF_FontLineSkip TTF_Init TTF_OpenFontRW TTF_Quit
  TTF_RenderUTF8_Blended TTF_SetFontHinting TTF_SizeUTF8)
# GLib's calls are found through libnotify, which links it.
set(HOP_LATE_LIBNOTIFY
  notify_get_server_info notify_init notify_notification_new notify_notification_show
  g_error_free g_free g_object_unref g_type_check_instance_cast)

# The jumps are written for x86-64; elsewhere the program links the libraries as usual.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(HOP_LOAD_LATE ON)
else()
  set(HOP_LOAD_LATE OFF)
endif()

# hop_late_dep(DEP OUT): DEP as an object library's link, left out of the program's link when
# DEP is loaded late.
function(hop_late_dep dep out)
  if(HOP_LOAD_LATE AND dep IN_LIST HOP_LATE_LIBRARIES)
    set(${out} "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:HOP_LOADS_LATE>>>:${dep}>" PARENT_SCOPE)
  else()
    set(${out} "${dep}" PARENT_SCOPE)
  endif()
endfunction()

# hop_late_library(TARGET ID SONAME SYMBOLS...): TARGET calls SYMBOLS of SONAME through a table
# that loads the library at the first call.
function(hop_late_library target id soname)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/late_${id}.cpp)
  set(slots "")
  set(names "")
  set(stubs "")
  set(i 0)
  foreach(symbol IN LISTS ARGN)
    math(EXPR offset "${i} * 8")
    string(APPEND slots "  .quad hop_late_${id}_load_${i}\n")
    string(APPEND names "    \"${symbol}\",\n")
    string(APPEND stubs
      "  .globl ${symbol}\n  .hidden ${symbol}\n  .type ${symbol}, @function\n"
      "${symbol}:\n  jmp *hop_late_${id}_slots+${offset}(%rip)\n"
      "hop_late_${id}_load_${i}:\n  movl $${i}, %r11d\n  jmp hop_late_${id}_load\n")
    math(EXPR i "${i} + 1")
  endforeach()
  # The loader keeps every register a call may pass an argument in (and %al, the vector
  # count of a variadic call), and %r11, the function's entry, across the load.
  file(CONFIGURE OUTPUT ${out} CONTENT [==[
// Made by cmake/LateLibraries.cmake: the calls into @soname@, which is loaded at the first one.
#include "platform/app/LateLibrary.h"

namespace {
const char* const names[] = {
@names@};
}  // namespace

extern "C" {
extern void* hop_late_@id@_slots[];
hop::LateLibrary hop_late_@id@_library = {"@soname@", names, hop_late_@id@_slots, @i@, false};
}

asm(R"(
  .pushsection .data
  .p2align 3
hop_late_@id@_slots:
@slots@  .popsection
  .pushsection .text
@stubs@
hop_late_@id@_load:
  push %rbp
  mov %rsp, %rbp
  push %rdi
  push %rsi
  push %rdx
  push %rcx
  push %r8
  push %r9
  push %rax
  push %r11
  sub $128, %rsp
  movdqu %xmm0, 0(%rsp)
  movdqu %xmm1, 16(%rsp)
  movdqu %xmm2, 32(%rsp)
  movdqu %xmm3, 48(%rsp)
  movdqu %xmm4, 64(%rsp)
  movdqu %xmm5, 80(%rsp)
  movdqu %xmm6, 96(%rsp)
  movdqu %xmm7, 112(%rsp)
  lea hop_late_@id@_library(%rip), %rdi
  call hop_late_load
  movdqu 0(%rsp), %xmm0
  movdqu 16(%rsp), %xmm1
  movdqu 32(%rsp), %xmm2
  movdqu 48(%rsp), %xmm3
  movdqu 64(%rsp), %xmm4
  movdqu 80(%rsp), %xmm5
  movdqu 96(%rsp), %xmm6
  movdqu 112(%rsp), %xmm7
  add $128, %rsp
  pop %r11
  pop %rax
  pop %r9
  pop %r8
  pop %rcx
  pop %rdx
  pop %rsi
  pop %rdi
  pop %rbp
  lea hop_late_@id@_slots(%rip), %r10
  jmp *(%r10,%r11,8)
  .popsection
  .globl hop_late_@id@_slots
  .hidden hop_late_@id@_slots
)");
]==] @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()

# hop_load_late(TARGET): the program TARGET loads the libraries above at their first call.
function(hop_load_late target)
  if(NOT HOP_LOAD_LATE)
    return()
  endif()
  set_target_properties(${target} PROPERTIES HOP_LOADS_LATE ON)
  hop_late_library(${target} sdl2 libSDL2-2.0.so.0 ${HOP_LATE_SDL2})
  hop_late_library(${target} sdl2_ttf libSDL2_ttf-2.0.so.0 ${HOP_LATE_SDL2_TTF})
  hop_late_library(${target} libnotify libnotify.so.4 ${HOP_LATE_LIBNOTIFY})
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
