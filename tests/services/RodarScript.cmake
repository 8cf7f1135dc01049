# Runs the game headless at 30 frames a second on a fresh data folder and checks its output.
#   cmake -DJOGO=hoprally -DDADOS=dir -DSCRIPT=script -DESPERA="line1;line2" -P RodarScript.cmake
file(REMOVE_RECURSE ${DADOS})
execute_process(COMMAND ${JOGO} --headless --fps 30 --seed 7 --data-dir ${DADOS} --script ${SCRIPT}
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
