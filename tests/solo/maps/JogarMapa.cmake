# Plays one map headless from a fresh data folder and checks what the script printed.
#   cmake -DJOGO=hoprally -DMAPA=N -DSEED=S [-DATRASO=0.4] -DDADOS=dir -DSCRIPT=mapN.script
#         -P JogarMapa.cmake
# ATRASO makes every tap up to that many seconds late (one draw per seed).
# The script names the lines its run must print in comments of the form
#   # saida: MAPAS = 910000
# and, with "# saida exata:", lines checked only when the taps come on time (a late tap may
# miss a star on a jump's arc, and so the balance).
file(REMOVE_RECURSE ${DADOS})
file(MAKE_DIRECTORY ${DADOS})
if(NOT DEFINED ATRASO)
  set(ATRASO 0)
endif()
execute_process(COMMAND ${JOGO} --headless --scene ${MAPA} --seed ${SEED} --data-dir ${DADOS}
                        --script ${SCRIPT} --jitter-taps ${ATRASO}
                OUTPUT_VARIABLE saida ERROR_VARIABLE saida RESULT_VARIABLE status)
message("${saida}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} (seed ${SEED}, taps up to ${ATRASO} s late): exit ${status}")
endif()
if(ATRASO STREQUAL "0")
  file(STRINGS ${SCRIPT} esperadas REGEX "^# saida( exata)?: ")
else()
  file(STRINGS ${SCRIPT} esperadas REGEX "^# saida: ")
endif()
foreach(linha IN LISTS esperadas)
  string(REGEX REPLACE "^# saida( exata)?: " "" linha "${linha}")
  string(FIND "${saida}" "${linha}" onde)
  if(onde EQUAL -1)
    message(FATAL_ERROR "${SCRIPT} (seed ${SEED}, taps up to ${ATRASO} s late): missing from the output: '${linha}'")
  endif()
endforeach()
