# Plays one map headless from a fresh data folder and checks what the script printed.
#   cmake -DJOGO=hoprally -DMAPA=N -DSEED=S -DDADOS=dir -DSCRIPT=mapN.script -P JogarMapa.cmake
# The script names the lines its run must print in comments of the form
#   # saida: MAPAS = 910000
file(REMOVE_RECURSE ${DADOS})
file(MAKE_DIRECTORY ${DADOS})
execute_process(COMMAND ${JOGO} --headless --scene ${MAPA} --seed ${SEED} --data-dir ${DADOS}
                        --script ${SCRIPT}
                OUTPUT_VARIABLE saida ERROR_VARIABLE saida RESULT_VARIABLE status)
message("${saida}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} (seed ${SEED}): exit ${status}")
endif()
file(STRINGS ${SCRIPT} esperadas REGEX "^# saida: ")
foreach(linha IN LISTS esperadas)
  string(REGEX REPLACE "^# saida: " "" linha "${linha}")
  string(FIND "${saida}" "${linha}" onde)
  if(onde EQUAL -1)
    message(FATAL_ERROR "${SCRIPT} (seed ${SEED}): missing from the output: '${linha}'")
  endif()
endforeach()
