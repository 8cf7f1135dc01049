# Plays one map headless from a fresh data folder and checks what the script printed.
#   cmake -DJOGO=hoprally -DMAPA=N -DSEED=S [-DATRASO=0.4] -DDADOS=dir -DSCRIPT=mapN.script
#         -P JogarMapa.cmake
# ATRASO makes every tap up to that many seconds late (one draw per seed).
# The script names the lines its run must print in comments of the form
#   # saida: MAPAS = 910000
# or, for a field printed more than once, how much it must grow from the first print to the
# last:
#   # saida: Controle.estrelas +3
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
file(STRINGS ${SCRIPT} esperadas REGEX "^# saida: ")
foreach(linha IN LISTS esperadas)
  string(REGEX REPLACE "^# saida: " "" linha "${linha}")
  if(linha MATCHES "^([A-Za-z0-9_.#]+) \\+([0-9]+)$")
    set(campo ${CMAKE_MATCH_1})
    set(quanto ${CMAKE_MATCH_2})
    string(REGEX MATCHALL "${campo} = -?[0-9]+" valores "${saida}")
    list(LENGTH valores n)
    if(n LESS 2)
      message(FATAL_ERROR "${SCRIPT} (seed ${SEED}, taps up to ${ATRASO} s late): ${campo} printed ${n} times, wanted two")
    endif()
    list(GET valores 0 primeiro)
    list(GET valores -1 ultimo)
    string(REGEX REPLACE ".* = " "" primeiro "${primeiro}")
    string(REGEX REPLACE ".* = " "" ultimo "${ultimo}")
    math(EXPR subiu "${ultimo} - ${primeiro}")
    if(NOT subiu EQUAL quanto)
      message(FATAL_ERROR "${SCRIPT} (seed ${SEED}, taps up to ${ATRASO} s late): ${campo} grew by ${subiu}, wanted ${quanto}")
    endif()
    continue()
  endif()
  string(FIND "${saida}" "${linha}" onde)
  if(onde EQUAL -1)
    message(FATAL_ERROR "${SCRIPT} (seed ${SEED}, taps up to ${ATRASO} s late): missing from the output: '${linha}'")
  endif()
endforeach()
