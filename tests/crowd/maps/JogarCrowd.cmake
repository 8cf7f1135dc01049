# Plays one crowd map headless from a fresh data folder and checks the star value it stored.
#   cmake -DJOGO=hoprally -DCENA=scenes/crowd/crowdN.json -DBUILD=build.json -DSEED=S
#         -DDADOS=dir -DSCRIPT=crowdN.script -P JogarCrowd.cmake
# The script names the value in a comment "# estrelas: 9"; the run's "MAPAS = ..." line must
# hold it at the map's place (its build index, from build.json, less one).
file(READ ${BUILD} build)
string(JSON quantas LENGTH "${build}" scenes)
set(indice -1)
math(EXPR ultima "${quantas} - 1")
foreach(i RANGE ${ultima})
  string(JSON cena GET "${build}" scenes ${i})
  if(cena STREQUAL CENA)
    set(indice ${i})
  endif()
endforeach()
if(indice EQUAL -1)
  message(FATAL_ERROR "${CENA} is not in ${BUILD}")
endif()
file(STRINGS ${SCRIPT} linha REGEX "^# estrelas: ")
string(REGEX REPLACE "^# estrelas: " "" estrelas "${linha}")
file(REMOVE_RECURSE ${DADOS})
file(MAKE_DIRECTORY ${DADOS})
execute_process(COMMAND ${JOGO} --headless --scene ${indice} --seed ${SEED} --data-dir ${DADOS}
                        --script ${SCRIPT}
                OUTPUT_VARIABLE saida ERROR_VARIABLE saida RESULT_VARIABLE status)
message("${saida}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} (seed ${SEED}): exit ${status}")
endif()
string(REGEX MATCH "MAPAS = ([0-9]+)" _ "${saida}")
set(registro "${CMAKE_MATCH_1}")
math(EXPR posicao "${indice} - 1")
string(SUBSTRING "${registro}" ${posicao} 1 guardado)
if(NOT guardado STREQUAL estrelas)
  message(FATAL_ERROR "${SCRIPT} (seed ${SEED}): map ${indice} stored '${guardado}' in "
                      "MAPAS = ${registro}, wanted ${estrelas}")
endif()
