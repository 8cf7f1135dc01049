# Runs the game headless on a fresh data folder and checks its output.
#   cmake -DJOGO=hoprally -DDADOS=dir -DLANG=es [-DANTES=script] -DSCRIPT=script
#         -DESPERA="line1;line2" -P RodarJogo.cmake
file(REMOVE_RECURSE ${DADOS})
if(ANTES)
  execute_process(COMMAND ${JOGO} --headless --data-dir ${DADOS} --script ${ANTES}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ANTES}: exit ${status}")
  endif()
endif()
execute_process(COMMAND ${JOGO} --headless --data-dir ${DADOS} --lang ${LANG} --script ${SCRIPT}
                OUTPUT_VARIABLE saida ERROR_VARIABLE saida RESULT_VARIABLE status)
message("${saida}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT}: exit ${status}")
endif()
foreach(linha IN LISTS ESPERA)
  string(FIND "${saida}" "${linha}" onde)
  if(onde EQUAL -1)
    message(FATAL_ERROR "missing from the output: '${linha}'")
  endif()
endforeach()
