# The real program run from CMake: headless, on a data folder, checking what it printed.
#   include(RodarJogo.cmake) and call
#     rodar_jogo(script [ARGS --lang es ...] [ESPERA "line1;line2"])
#   which runs `${JOGO} --headless --data-dir ${DADOS} ARGS --script script`, shows its output
#   and fails on a non-zero exit or a missing line; or run this file for one run:
#     cmake -DJOGO=hoprally -DDADOS=dir [-DANTES=script] -DSCRIPT=script [-DARGS="--fps;30"]
#           [-DESPERA="line1;line2"] -P RodarJogo.cmake
#   which empties DADOS, runs ANTES (its output unchecked), then SCRIPT, both with ARGS.
function(rodar_jogo script)
  cmake_parse_arguments(ARG "" "" "ARGS;ESPERA" ${ARGN})
  execute_process(COMMAND ${JOGO} --headless --data-dir ${DADOS} ${ARG_ARGS} --script ${script}
                  OUTPUT_VARIABLE saida ERROR_VARIABLE saida RESULT_VARIABLE status)
  message("${saida}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${script}: exit ${status}")
  endif()
  foreach(linha IN LISTS ARG_ESPERA)
    string(FIND "${saida}" "${linha}" onde)
    if(onde EQUAL -1)
      message(FATAL_ERROR "${script}: missing from the output: '${linha}'")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(REMOVE_RECURSE ${DADOS})
  if(ANTES)
    rodar_jogo(${ANTES} ARGS ${ARGS})
  endif()
  rodar_jogo(${SCRIPT} ARGS ${ARGS} ESPERA ${ESPERA})
endif()
