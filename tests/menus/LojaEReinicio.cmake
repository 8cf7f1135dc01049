# A first visit to the shop played from a fresh data folder, then the program started again on
# the same folder: the purchase and the balance must still be there.
#   cmake -DJOGO=hoprally -DDADOS=dir -DLOJA=loja.script -DREINICIO=reinicio.script -P ...
file(REMOVE_RECURSE ${DADOS})
file(MAKE_DIRECTORY ${DADOS})

function(roda script esperadas)
  execute_process(COMMAND ${JOGO} --headless --seed 7 --data-dir ${DADOS} --script ${script}
                  OUTPUT_VARIABLE saida ERROR_VARIABLE saida RESULT_VARIABLE status)
  message("${saida}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${script}: exit ${status}")
  endif()
  foreach(linha IN LISTS esperadas)
    string(FIND "${saida}" "${linha}" onde)
    if(onde EQUAL -1)
      message(FATAL_ERROR "${script}: missing from the output: '${linha}'")
    endif()
  endforeach()
endfunction()

# Pipoca bought with 100 of the 300 stars, chosen, and run to map 1's exit (six stars there).
roda(${LOJA} "MODELOS = 110000;Modelo = 2;Controle.player = Pipoca;Estrelas = 206")
roda(${REINICIO} "Controle.player = Pipoca;Controle.estrelas = 206;MODELOS = 110000")
