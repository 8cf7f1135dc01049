# A first visit to the shop played from a fresh data folder, then the program started again on
# the same folder: the purchase and the balance must still be there.
#   cmake -DJOGO=hoprally -DDADOS=dir -DLOJA=loja.script -DREINICIO=reinicio.script -P ...
include(${CMAKE_CURRENT_LIST_DIR}/../support/RodarJogo.cmake)
file(REMOVE_RECURSE ${DADOS})
file(MAKE_DIRECTORY ${DADOS})

# Pipoca bought with 100 of the 300 stars, chosen, and run to map 1's exit (six stars there).
rodar_jogo(${LOJA} ARGS --seed 7
           ESPERA "MODELOS = 110000;Modelo = 2;Controle.player = Pipoca;Estrelas = 206")
rodar_jogo(${REINICIO} ARGS --seed 7
           ESPERA "Controle.player = Pipoca;Controle.estrelas = 206;MODELOS = 110000")
