#!/usr/bin/env python3
"""Writes the crowd run's assets: the runner template (templates/crowd/Jogador.json, made from
the shipped crowd character templates/characters/Corredor.json) and the crowd maps
(scenes/crowd/crowdN.json) from the layouts below.

  python3 tools/crowd/gerar_crowd.py        # write the template and every crowd map

The maps run along +z: the path is a spline through way points, the track a chain of floor
pieces with gaps over water, and the end a runway with the numbered landing zones.
Edit the layouts here and regenerate: the JSON is what ships, this is how it is made.
"""
import copy
import json
import math
import os
import sys

RAIZ = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(RAIZ, "assets")

# Layers (settings/physics.json).
LAYER_AGUA = 4
LAYER_RAGDOLL = 8
LAYER_PERSONAGEM = 9
LAYER_CHAO = 10
LAYER_IGNORE_RAYCAST = 2

# Air speed of a crowd jump before growth (m/s): faster than running lengthens the jump, but
# the landing then trips the balance of many runners (they come down faster than they run).
AR_CORREDOR = 5.0
PULO_CORREDOR = 6.0

EMOJIS = ["emoji/happy", "emoji/laugh", "emoji/love", "emoji/cool", "emoji/surprised",
          "emoji/wink"]


def escreve(caminho, doc):
    caminho = os.path.join(ASSETS, caminho)
    os.makedirs(os.path.dirname(caminho), exist_ok=True)
    with open(caminho, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------------------------------
# The runner template

def jogador():
    with open(os.path.join(ASSETS, "templates", "characters", "Corredor.json")) as f:
        t = json.load(f)
    t = copy.deepcopy(t)
    t["name"] = "Jogador"
    personagem = next(c for c in t["children"] if c["name"] == "Character")
    for comp in personagem["components"]:
        if comp["type"] == "CharacterMotor":
            comp["airSpeed"] = AR_CORREDOR
            comp["jumpPower"] = PULO_CORREDOR
    personagem["components"].append({
        "type": "UserControlThirdPerson",
        "emojiList": EMOJIS,
        # The look-ahead sees obstacles on the ground layer only, not the other runners.
        "maskVision": [LAYER_CHAO],
        "maskGround": [LAYER_CHAO],
        "emoji": "Character/Emoji",
        "blobShadow": "Sombra",
    })
    personagem.setdefault("children", []).append({
        "name": "Emoji", "position": [0, 2.25, 0],
        "components": [{"type": "SpriteRenderer", "sprite": EMOJIS[0], "size": [0.7, 0.7],
                        "facing": "camera"}],
    })
    # Landing from a crowd jump the pelvis lags its animated pose by up to 0.24 m for a few
    # steps (measured at every effort the crowd maps may use): no knock, so the knock distance
    # sits above it. Blows and falls still go far beyond.
    comportamentos = next(c for c in t["children"] if c["name"] == "Behaviours")
    for b in comportamentos["children"]:
        for comp in b["components"]:
            if comp["type"] == "BehaviourPuppet":
                comp["knockDistanceFirm"] = 0.35
                comp["knockDistanceLoose"] = 0.5
    t["children"].append({
        "name": "Sombra",
        "components": [{"type": "SpriteRenderer", "sprite": "softDot", "size": [0.9, 0.9],
                        "color": [0, 0, 0, 0.45]}],
    })
    return t


def jogador_esperando(t):
    t = copy.deepcopy(t)
    t["name"] = "JogadorEsperando"
    personagem = next(c for c in t["children"] if c["name"] == "Character")
    for comp in personagem["components"]:
        if comp["type"] == "UserControlThirdPerson":
            comp["espera"] = True
    return t


# ---------------------------------------------------------------------------------------
# Effects of the crowd run's pools

def particulas(nome, cores, burst, vida, velocidade, tamanho, gravidade=0.0, forma="sphere",
               textura="softDot", duracao=0.2, fim=0.4, filhos=()):
    return {
        "name": nome,
        "components": [
            {"type": "PoolDesliga", "espera_particulas": True, "timer_desligar": 2},
            {"type": "ParticleSystem", "duration": duracao, "looping": False,
             "burstCount": burst, "rateOverTime": 0, "maxParticles": burst + 10,
             "lifetime": vida, "speed": velocidade, "size": tamanho, "gravity": gravidade,
             "drag": 1.0, "shape": forma, "radius": 0.2, "startColors": cores,
             "colorOverLifeStart": [1, 1, 1, 1], "colorOverLifeEnd": [1, 1, 1, 0],
             "sizeOverLifeStart": 1, "sizeOverLifeEnd": fim, "texture": textura},
        ],
        "children": list(filhos),
    }


def anel(cor, tamanho, vida):
    return {"name": "Anel", "components": [
        {"type": "ParticleSystem", "duration": 0.1, "looping": False, "burstCount": 1,
         "maxParticles": 2, "lifetime": [vida, vida], "speed": [0, 0], "size": [tamanho, tamanho],
         "gravity": 0, "shape": "sphere", "radius": 0.01, "startColors": [cor],
         "colorOverLifeEnd": [1, 1, 1, 0], "sizeOverLifeStart": 0.5, "sizeOverLifeEnd": 2.5,
         "texture": "ring"}]}


EFEITOS = {
    "Poeira": particulas("Poeira", [[0.9, 0.85, 0.75, 0.8], [1, 1, 1, 0.7]], 10, [0.3, 0.5],
                         [0.8, 1.6], [0.12, 0.22], gravidade=-0.1, fim=1.8),
    "Fumaca": particulas("Fumaca", [[0.55, 0.55, 0.6, 0.9], [0.8, 0.8, 0.85, 0.8]], 18,
                         [0.5, 0.9], [1.0, 2.2], [0.2, 0.35], gravidade=-0.2, fim=1.6),
    "Brilho": particulas("Brilho", [[1, 0.9, 0.3, 1], [0.4, 0.95, 1, 1], [1, 1, 1, 1]], 16,
                         [0.4, 0.7], [1.5, 3.0], [0.1, 0.18], fim=0.2),
    "Crescer": particulas("Crescer", [[1, 0.85, 0.2, 1], [1, 0.5, 0.2, 1], [1, 1, 0.7, 1]], 40,
                          [0.6, 1.1], [3.0, 6.0], [0.15, 0.3], forma="cone", fim=0.3,
                          filhos=[anel([1, 0.9, 0.4, 0.9], 1.2, 0.8)]),
    "Marca": particulas("Marca", [[1, 0.95, 0.5, 1], [1, 1, 1, 1]], 30, [0.5, 1.0],
                        [2.0, 5.0], [0.12, 0.25], gravidade=0.6, fim=0.3,
                        filhos=[anel([1, 1, 1, 0.9], 2.0, 1.0)]),
}


# ---------------------------------------------------------------------------------------
# The crowd menus

def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UIRect", "anchorMin": list(amin), "anchorMax": list(amax),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


CHEIO = ((0, 0), (1, 1))
CENTRO = ((0.5, 0.5), (0.5, 0.5))


def texto(nome, conteudo, pos, size, fonte=72, cor=(1, 1, 1, 1), ancora=CENTRO):
    return {"name": nome, "components": [
        rect(*ancora, pos, size),
        {"type": "Text", "text": conteudo, "fontSize": fonte, "color": list(cor), "bold": True,
         "alignment": "middleCenter", "raycastTarget": False, "bestFit": True,
         "maxSize": fonte, "minSize": 24}]}


def botao(nome, rotulo, chamada, pos, size=(640, 170), cor=(0.3, 0.73, 0.27, 1), alvo="MenusCrowd",
          ancora=CENTRO):
    tipo, metodo = chamada
    return {"name": nome, "components": [
        rect(*ancora, pos, size),
        {"type": "Image", "sprite": "bar", "color": list(cor), "raycastTarget": True,
         "slice": [16, 16, 16, 16], "sliceScale": 1.5},
        {"type": "Button", "onClick": [{"target": alvo, "call": tipo + "." + metodo}]}],
        "children": [texto("Texto", rotulo, (0, 0), (-40, -10), 64, ancora=CHEIO)]}


def painel(nome, filhos, fundo=(0.04, 0.05, 0.1, 0.55), ativo=False, caixa=None):
    comps = [rect(*CHEIO)]
    kids = []
    if fundo:
        kids.append({"name": "Bloqueio", "components": [
            rect(*CHEIO), {"type": "Image", "sprite": "", "color": list(fundo),
                           "raycastTarget": True}]})
    if caixa:
        kids.append({"name": "Caixa", "components": [
            rect(*CENTRO, (0, 0), caixa),
            {"type": "Image", "sprite": "panel", "color": [1, 1, 1, 1], "raycastTarget": True,
             "slice": [32, 32, 32, 32]}]})
    return {"name": nome, "active": ativo, "components": comps, "children": kids + filhos}


ESCURO = (0.17, 0.18, 0.26, 1)


def interruptor(nome, rotulo, metodo, y):
    return {"name": nome, "components": [
        rect(*CENTRO, (0, y), (640, 150)),
        {"type": "Image", "sprite": "bar", "color": [0.93, 0.94, 0.97, 1], "raycastTarget": True,
         "slice": [16, 16, 16, 16]},
        {"type": "Toggle", "isOn": True, "graphic": "MenusCrowd/Opcoes/" + nome + "/Marca",
         "onValueChanged": [{"target": "MenusCrowd/Opcoes", "call": "MenuOptions." + metodo}]}],
        "children": [
            texto("Rotulo", rotulo, (-70, 0), (440, 120), 56, ESCURO),
            {"name": "Marca", "components": [
                rect(*CENTRO, (230, 0), (100, 100)),
                {"type": "Image", "sprite": "circle", "color": [0.3, 0.73, 0.27, 1],
                 "raycastTarget": False}]}]}


def menus_crowd():
    alvo = ("MenuJumper",)
    # No box in the middle: the crowd waiting at the start shows between the title and the
    # buttons.
    principal = painel("Principal", [
        texto("Titulo", "Crowd Rally", (0, 640), (900, 220), 120, ESCURO),
        botao("Jogar", "Play", ("MenuJumper", "BotaoStart"), (0, -300)),
        botao("Mapas", "Maps", ("MenuJumper", "BotaoMapas"), (0, -500), cor=(0.26, 0.55, 0.95, 1)),
        botao("Opcoes", "Options", ("MenuJumper", "ButtonOptionsMainMenu"), (0, -700),
              cor=(0.55, 0.58, 0.68, 1)),
    ], fundo=(0.55, 0.8, 0.95, 0.2))
    novo = painel("NovoNivel", [
        texto("Titulo", "Level", (0, 200), (800, 200), 120, ESCURO),
        botao("Comecar", "Start", ("MenuJumper", "BotaoStart"), (0, -300)),
    ], fundo=(0.55, 0.8, 0.95, 0.25), caixa=(820, 640))
    jogo = painel("Jogo", [
        {"name": "Contador", "components": [
            rect((0.5, 1), (0.5, 1), (0, -200), (400, 130)),
            {"type": "Text", "text": "x0", "fontSize": 100, "color": [1, 1, 1, 1], "bold": True,
             "alignment": "middleCenter", "raycastTarget": False}]},
        {"name": "BarraFundo", "components": [
            rect((0.5, 1), (0.5, 1), (0, -90), (760, 46)),
            {"type": "Image", "sprite": "", "color": [0, 0, 0, 0.35], "raycastTarget": False}]},
        {"name": "Barra", "components": [
            rect((0.5, 1), (0.5, 1), (0, -90), (740, 30)),
            {"type": "Image", "sprite": "", "color": [1, 0.82, 0.25, 1], "raycastTarget": False,
             "fillMethod": "horizontal", "fillAmount": 0}]},
    ], fundo=None)
    pausa_botao = {"name": "BotaoPausa", "active": False, "components": [
        rect((1, 1), (1, 1), (-30, -36), (130, 130), pivot=(1, 1)),
        {"type": "Image", "sprite": "bar", "color": [1, 1, 1, 0.85], "raycastTarget": True,
         "slice": [16, 16, 16, 16]},
        {"type": "Button", "onClick": [{"target": "MenusCrowd", "call": "MenuJumper.ButtonPause"}]}],
        "children": [{"name": "Icone", "components": [
            rect(*CHEIO, (0, 0), (-46.8, -46.8)),
            {"type": "Image", "sprite": "icon/pause", "color": [0.17, 0.18, 0.26, 1],
             "raycastTarget": False}]}]}
    final = painel("PuloFinal", [
        texto("Texto", "Tap to jump!", (0, 420), (900, 200), 110, (1, 0.9, 0.3, 1)),
    ], fundo=None)
    vence = painel("Vence", [
        texto("Titulo", "You win!", (0, 300), (800, 200), 120, ESCURO),
        botao("Proximo", "Next", ("MenuJumper", "BotaoProximoMapa"), (0, -120)),
        botao("Repetir", "Again", ("MenuJumper", "ButtonRestart"), (0, -320),
              cor=(0.26, 0.55, 0.95, 1)),
    ], caixa=(820, 900))
    perde = painel("Perde", [
        texto("Titulo", "Try again", (0, 300), (800, 200), 120, ESCURO),
        botao("Repetir", "Again", ("MenuJumper", "ButtonRestart"), (0, -120)),
        botao("Menu", "Menu", ("MenuJumper", "ButtonMainMenu"), (0, -320),
              cor=(0.55, 0.58, 0.68, 1)),
    ], caixa=(820, 900))
    pausa = painel("Pausa", [
        texto("Titulo", "Pause", (0, 420), (800, 200), 110, ESCURO),
        botao("Continuar", "Resume", ("MenuJumper", "ButtonResume"), (0, 180)),
        botao("Repetir", "Again", ("MenuJumper", "ButtonRestart"), (0, -20),
              cor=(0.26, 0.55, 0.95, 1)),
        botao("Opcoes", "Options", ("MenuJumper", "ButtonOptions"), (0, -220),
              cor=(0.55, 0.58, 0.68, 1)),
        botao("Menu", "Menu", ("MenuJumper", "ButtonMainMenu"), (0, -420),
              cor=(0.55, 0.58, 0.68, 1)),
    ], caixa=(820, 1200))
    opcoes = painel("Opcoes", [
        texto("Titulo", "Options", (0, 420), (800, 200), 110, ESCURO),
        interruptor("Sombras", "Shadows", "ChangeShadows", 180),
        interruptor("Vibrar", "Vibration", "ChangeVibrate", 0),
        interruptor("Contorno", "Outline", "ChangeShaders", -180),
        botao("Fechar", "Close", ("MenuOptions", "ButtonCloseOptions"), (0, -420),
              alvo="MenusCrowd/Opcoes"),
    ], caixa=(820, 1200))
    opcoes["components"].append({
        "type": "MenuOptions",
        "toggleShadows": "MenusCrowd/Opcoes/Sombras",
        "toggleVibrate": "MenusCrowd/Opcoes/Vibrar",
        "toggleShaders": "MenusCrowd/Opcoes/Contorno"})
    mapas = painel("Mapas", [
        texto("Titulo", "Maps", (0, 800), (800, 180), 110, ESCURO),
        {"name": "Lista", "components": [rect(*CENTRO, (0, -40), (1000, 1500))]},
        botao("Voltar", "Back", ("MenuJumper", "MainMenu"), (0, -850), size=(520, 150),
              cor=(0.55, 0.58, 0.68, 1)),
    ], fundo=(0.55, 0.8, 0.95, 0.9), caixa=(1040, 1840))
    mapas["components"].append({
        "type": "MenuMapas", "content": "MenusCrowd/Mapas/Lista",
        "modelo": "templates/ui/ItemMapa.json",
        "defaultMaterial": {"color": [1, 1, 1, 1], "grayscale": 0},
        "lockedMaterial": {"color": [0.8, 0.8, 0.8, 1], "grayscale": 1}})
    fade = {"name": "Fade", "active": False, "components": [
        rect(*CHEIO), {"type": "Image", "sprite": "", "color": [0.04, 0.05, 0.1, 1],
                       "raycastTarget": False},
        {"type": "AutoEsconde", "tempo": 0.35, "desbotar": True}]}
    return {
        "name": "MenusCrowd",
        "components": [
            {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1,
             "sortOrder": 10},
            {"type": "MenuJumper", "fadeOut": "MenusCrowd/Fade",
             "pauseButton": "MenusCrowd/BotaoPausa", "menuMain": "MenusCrowd/Principal",
             "menuGame": "MenusCrowd/Jogo", "menuWin": "MenusCrowd/Vence",
             "menuLose": "MenusCrowd/Perde", "menuPause": "MenusCrowd/Pausa",
             "menuOptions": "MenusCrowd/Opcoes", "menuFinalJump": "MenusCrowd/PuloFinal",
             "menuNewLevel": "MenusCrowd/NovoNivel", "menuMapas": "MenusCrowd/Mapas",
             "textCounter": "MenusCrowd/Jogo/Contador", "linhaPath": "MenusCrowd/Jogo/Barra"}],
        "children": [jogo, pausa_botao, final, principal, novo, vence, perde, pausa, opcoes,
                     mapas, fade],
    }


def item_mapa():
    """One button of the map list: picture, title, star fill and the lock panel."""
    return {
        "name": "ItemMapa",
        "components": [
            rect(*CENTRO, (0, 0), (300, 380)),
            {"type": "Image", "sprite": "panel", "color": [1, 1, 1, 1], "raycastTarget": True,
             "slice": [32, 32, 32, 32]},
            {"type": "Button"},
            {"type": "ItemComprar", "imagemItem": "ItemMapa/Imagem", "tituloItem": "ItemMapa/Titulo",
             "menuComprar": "ItemMapa/Cadeado", "imagemEstrelas": "ItemMapa/Estrelas"}],
        "children": [
            {"name": "Imagem", "components": [
                rect(*CENTRO, (0, 55), (260, 210)),
                {"type": "Image", "sprite": "white", "color": [1, 1, 1, 1],
                 "raycastTarget": False}]},
            texto("Titulo", "", (0, -82), (280, 56), 46, ESCURO),
            # Three stars, filled from the left by the map's rating.
            {"name": "EstrelasFundo", "components": [
                rect(*CENTRO, (0, -142), (204, 68)),
                {"type": "Image", "sprite": "stars3Empty", "color": [1, 1, 1, 1],
                 "raycastTarget": False, "preserveAspect": True}]},
            {"name": "Estrelas", "components": [
                rect(*CENTRO, (0, -142), (204, 68)),
                {"type": "Image", "sprite": "stars3", "color": [1, 1, 1, 1], "raycastTarget": False,
                 "preserveAspect": True, "fillMethod": "horizontal", "fillAmount": 0}]},
            {"name": "Cadeado", "active": False, "components": [
                rect(*CENTRO, (0, 55), (130, 130)),
                {"type": "Image", "sprite": "lock", "color": [1, 1, 1, 1],
                 "raycastTarget": False}]},
        ],
    }


def main(argv):
    t = jogador()
    escreve("templates/crowd/Jogador.json", t)
    escreve("templates/crowd/JogadorEsperando.json", jogador_esperando(t))
    for nome, e in EFEITOS.items():
        escreve("templates/effects/crowd/" + nome + ".json", e)
    escreve("templates/ui/MenusCrowd.json", menus_crowd())
    escreve("templates/ui/ItemMapa.json", item_mapa())
    import mapas_crowd
    mapas_crowd.escreve_todos(escreve)
    return 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main(sys.argv[1:]))
