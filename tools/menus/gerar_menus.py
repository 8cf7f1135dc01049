#!/usr/bin/env python3
"""Writes the menu templates of the solo run (assets/templates/ui/) from the layouts below.

  python3 tools/menus/gerar_menus.py

Canvas units are the 1080 x 1920 reference of a portrait phone; the canvases match the height,
so a landscape window shows the same layout at the height's scale, centred. Edit the layouts
here and regenerate: the JSON is what ships, this is how it is made.
"""
import json
import os

RAIZ = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PASTA = os.path.join(RAIZ, "assets", "templates", "ui")

AZUL = [0.23, 0.53, 1, 1]
LARANJA = [0.95, 0.55, 0.16, 1]
VERDE = [0.35, 0.75, 0.3, 1]
ROXO = [0.55, 0.36, 0.85, 1]
BRANCO = [1, 1, 1, 1]
ESCURO = [0.2, 0.22, 0.3, 1]
SOMBRA = [0, 0, 0, 0.55]


def rect(a_min, a_max=None, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UIRect", "anchorMin": list(a_min), "anchorMax": list(a_max or a_min),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def cheio():
    return rect((0, 0), (1, 1))


def imagem(sprite="", cor=BRANCO, alvo=False, **extra):
    c = {"type": "Image", "sprite": sprite, "color": cor, "raycastTarget": alvo}
    c.update(extra)
    return c


def texto(t="", tamanho=56, cor=BRANCO, alinhamento="middleCenter", negrito=True, **extra):
    c = {"type": "Text", "text": t, "fontSize": tamanho, "color": cor, "bold": negrito,
         "alignment": alinhamento, "raycastTarget": False}
    c.update(extra)
    return c


def obj(nome, *componentes, filhos=(), ativo=True):
    o = {"name": nome, "components": list(componentes)}
    if filhos:
        o["children"] = list(filhos)
    if not ativo:
        o["active"] = False
    return o


def botao(alvo, chamada, arg=None):
    ligacao = {"target": alvo, "call": chamada}
    if arg is not None:
        ligacao["arg"] = arg
    return {"type": "Button", "onClick": [ligacao]}


def rotulo(nome, id_texto, tamanho=60, cor=BRANCO, r=None):
    """A label filled from the text catalogue each time it is shown."""
    return obj(nome, r or rect((0, 0), (1, 1), size=(-40, -10)),
               texto("", tamanho, cor, bestFit=True, maxSize=tamanho, minSize=tamanho * 0.5),
               {"type": "TextSetLanguage", "textId": id_texto})


def bloqueio(cor=(0, 0, 0, 0.5)):
    """A full-screen catch of presses: a press on the panel's background is the menu's, never a
    tap of the run."""
    return obj("Bloqueio", cheio(), imagem("", list(cor), alvo=True), {"type": "Button"})


def painel(cor=BRANCO, alvo=True, escala=1.5):
    """The UI's rounded panel, nine-sliced so that its corners keep their size."""
    return imagem("panel", cor, alvo=alvo, slice=[34, 34, 34, 34], sliceScale=escala)


def escreve(nome, dados):
    caminho = os.path.join(PASTA, nome)
    with open(caminho, "w", encoding="utf-8") as f:
        json.dump(dados, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print(os.path.relpath(caminho, RAIZ))


# ---------------------------------------------------------------------------------------
# One character of the shop: its portrait, its name and, while it is not owned, the buy panel
# with the price, the buy button and the video button.
def item_personagem():
    return obj(
        "ItemPersonagem",
        rect((0, 1), (0, 1), size=(470, 500), pivot=(0, 1)),
        painel(escala=1.2),
        {"type": "Button"},
        {"type": "ItemComprar", "imagemItem": "Retrato",
         "tituloItem": "Nome", "menuComprar": "Comprar",
         "textoPreco": "Comprar/Preco/Texto",
         "botaoComprar": "Comprar/Preco",
         "botaoAdsComprar": "Comprar/Video"},
        filhos=[
            obj("Retrato", rect((0.5, 1), pos=(0, -14), size=(290, 290), pivot=(0.5, 1)),
                imagem("", BRANCO, preserveAspect=True)),
            obj("Nome", rect((0.5, 1), pos=(0, -304), size=(440, 70), pivot=(0.5, 1)),
                texto("", 50, ESCURO)),
            obj("Comprar", rect((0, 0), (1, 0), pos=(0, 16), size=(-30, 110), pivot=(0.5, 0)),
                filhos=[
                    obj("Preco", rect((0, 0.5), pos=(0, 0), size=(250, 104), pivot=(0, 0.5)),
                        imagem("bar", VERDE, alvo=True, slice=[16, 16, 16, 16], sliceScale=1.5),
                        {"type": "Button"},
                        filhos=[
                            obj("Estrela", rect((0, 0.5), pos=(14, 0), size=(76, 76), pivot=(0, 0.5)),
                                imagem("star")),
                            obj("Texto", rect((0, 0), (1, 1), pos=(45, 0), size=(-100, 0)),
                                texto("100", 52, BRANCO)),
                        ]),
                    obj("Video", rect((1, 0.5), pos=(0, 0), size=(170, 104), pivot=(1, 0.5)),
                        imagem("bar", ROXO, alvo=True, slice=[16, 16, 16, 16], sliceScale=1.5),
                        {"type": "Button"},
                        filhos=[obj("Icone", rect((0.5, 0.5), size=(80, 80)), imagem("icon/play"))]),
                ]),
        ])


def circulo(nome, x, icone, alvo, chamada, cor=AZUL, y=0, tamanho=150, arg=None, r=None):
    """A round icon button."""
    return obj(nome, r or rect((0.5, 0.5), pos=(x, y), size=(tamanho, tamanho)),
               imagem("circle", cor, alvo=True), botao(alvo, chamada, arg),
               filhos=[obj("Icone", rect((0, 0), (1, 1), size=(-tamanho * 0.36, -tamanho * 0.36)),
                           imagem(icone))])


def barra(nome, y, id_texto, cor, alvo, chamada, arg=None, largura=640, altura=150, fonte=64,
          ancora=(0.5, 0.5)):
    """A wide labelled button."""
    return obj(nome, rect(ancora, pos=(0, y), size=(largura, altura)),
               imagem("bar", cor, alvo=True, slice=[16, 16, 16, 16], sliceScale=2.5),
               botao(alvo, chamada, arg), filhos=[rotulo("Texto", id_texto, fonte)])


def pilula(nome, ancora, pos, pivot, icone, t):
    """A counter at a top corner: an icon and a number."""
    filhos = [obj("Texto", rect((0, 0), (1, 1), pos=(50 if icone else 0, 0),
                                size=(-110 if icone else -20, 0)),
                  texto(t, 62, BRANCO, "middleLeft" if icone else "middleCenter"))]
    if icone:
        filhos.insert(0, obj("Icone", rect((0, 0.5), pos=(10, 0), size=(90, 90), pivot=(0, 0.5)),
                             imagem(icone)))
    return obj(nome, rect(ancora, pos=pos, size=(240, 110), pivot=pivot),
               imagem("bar", SOMBRA, slice=[16, 16, 16, 16], sliceScale=1.5), filhos=filhos)


# ---------------------------------------------------------------------------------------
# The main menu over a map: the counters, the chosen character, play, the shop and the small
# buttons; its options panel holds the language and the vibration switch.
def menu_main():
    alvo = "MenuMain"
    inicial = obj("Inicial", cheio(), filhos=[
        bloqueio((0.08, 0.12, 0.26, 0.86)),
        obj("Titulo", rect((0.5, 1), pos=(0, -200), size=(1000, 220), pivot=(0.5, 1)),
            texto("", 150, [1, 0.86, 0.3, 1]), {"type": "TextSetLanguage", "textId": "titulo"}),
        pilula("Mapa", (0, 1), (30, -36), (0, 1), "", "# 1"),
        pilula("Moedas", (1, 1), (-30, -36), (1, 1), "star", "0"),
        obj("Personagem", rect((0.5, 0.6), size=(460, 460)), imagem("circle", [1, 1, 1, 0.9]),
            filhos=[obj("Icone", rect((0, 0), (1, 1), size=(-40, -40)),
                        imagem("", BRANCO, preserveAspect=True))]),
        barra("Jogar", 0, "jogar", VERDE, alvo, "MenuMain.BotaoJogar", largura=660, altura=200,
              fonte=96, ancora=(0.5, 0.405)),
        barra("Personagens", 0, "personagens", LARANJA, alvo, "MenuMain.BotaoPersonagens",
              largura=660, altura=150, fonte=66, ancora=(0.5, 0.31)),
        # The way into the crowd run: its first map, found in the build list.
        barra("Corrida", 0, "corrida", ROXO, alvo, "MenuMain.BotaoCorrida",
              largura=660, altura=150, fonte=66, ancora=(0.5, 0.222)),
        obj("Icones", rect((0.5, 0.13), size=(980, 170)), filhos=[
            circulo("Opcoes", -360, "icon/settings", alvo, "MenuMain.BotaoOpcoes"),
            circulo("Som", -180, "icon/sound", alvo, "MenuMain.BotaoSom"),
            circulo("Compartilhar", 0, "icon/share", alvo, "MenuMain.BotaoCompartilhar"),
            circulo("Avaliar", 180, "star", alvo, "MenuMain.BotaoAvaliarApp"),
            circulo("Site", 360, "icon/web", alvo, "MenuMain.BotaoSiteORV"),
        ]),
    ])
    opcoes = obj("Opcoes", cheio(), ativo=False, filhos=[
        bloqueio(),
        obj("Painel", rect((0.5, 0.5), size=(860, 1180)), painel(),
            filhos=[
                rotulo("Titulo", "opcoes", 92, ESCURO, rect((0.5, 0.5), pos=(0, 480), size=(760, 150))),
                rotulo("Idioma", "idioma", 60, ESCURO, rect((0.5, 0.5), pos=(0, 330), size=(760, 100))),
                barra("US", 190, "linguaUS", AZUL, alvo, "MenuMain.SetarIdioma", "US", 620, 130, 60),
                barra("ES", 40, "linguaES", AZUL, alvo, "MenuMain.SetarIdioma", "ES", 620, 130, 60),
                barra("BR", -110, "linguaBR", AZUL, alvo, "MenuMain.SetarIdioma", "BR", 620, 130, 60),
                circulo("Vibrar", -210, "icon/vibrate", alvo, "MenuMain.OpcaoVibrar", y=-300),
                rotulo("VibrarTexto", "vibrar", 60, ESCURO,
                       rect((0.5, 0.5), pos=(90, -300), size=(420, 120))),
                barra("Fechar", -460, "fechar", LARANJA, alvo, "MenuMain.BotaoFecharOpcoes",
                      largura=500, altura=130, fonte=60),
            ]),
    ])
    return obj("MenuMain", cheio(),
               {"type": "MenuMain", "textMoedas": "Inicial/Moedas/Texto",
                "textMapaAtual": "Inicial/Mapa/Texto", "personagemIcon": "Inicial/Personagem/Icone",
                "menuInicial": "Inicial", "menuOpcoes": "Opcoes",
                "botaoVibrar": "Opcoes/Painel/Vibrar/Icone",
                "botaoSom": "Inicial/Icones/Som/Icone"},
               filhos=[inicial, opcoes])


# ---------------------------------------------------------------------------------------
# The character shop: two columns of list buttons on a panel, the balance and a close button.
def menu_personagens():
    return obj(
        "MenuPersonagens", cheio(),
        {"type": "MenuPersonagens", "painel": "Painel", "content": "Painel/Fundo/Lista",
         "textEstrelas": "Painel/Fundo/Moedas/Texto",
         "botaoTemplate": "templates/ui/ItemPersonagem.json", "colunas": 2, "celula": [500, 515],
         "defaultMaterial": {"color": [1, 1, 1, 1], "grayscale": 0},
         "lockedMaterial": {"color": [0.5, 0.5, 0.56, 1], "grayscale": 1}},
        filhos=[obj("Painel", cheio(), ativo=False, filhos=[
            bloqueio((0.08, 0.12, 0.26, 0.9)),
            obj("Fundo", rect((0.5, 0.5), size=(1040, 1840)), painel([0.93, 0.95, 1, 1]), filhos=[
                    rotulo("Titulo", "personagens", 80, ESCURO,
                           rect((0.5, 1), pos=(40, -40), size=(480, 140), pivot=(0.5, 1))),
                    pilula("Moedas", (0, 1), (40, -55), (0, 1), "star", "0"),
                    circulo("Fechar", 0, "icon/close", "MenuPersonagens", "MenuPersonagens.Fechar",
                            LARANJA, tamanho=130,
                            r=rect((1, 1), pos=(-30, -45), size=(130, 130), pivot=(1, 1))),
                    obj("Lista", rect((0, 1), pos=(35, -230), size=(970, 1560), pivot=(0, 1))),
                ]),
        ])])


# ---------------------------------------------------------------------------------------
# The daily prize: its day, picture, name and value, and the button that collects it.
PREMIOS = [("star", 25), ("star", 50), ("star", 75), ("stars3", 100), ("stars3", 150),
           ("stars3", 200), ("stars3", 300)]


def day_reward():
    return obj(
        "DayReward", cheio(),
        {"type": "DayReward", "menu_premio": "Premio", "imagePremio": "Premio/Painel/Imagem",
         "textDia": "Premio/Painel/Dia/Texto", "textNomePremio": "Premio/Painel/Nome",
         "textValorPremio": "Premio/Painel/Valor",
         "premios": [{"imagePremio": img, "nomePremio": f"premio{d}", "valorPremio": v}
                     for d, (img, v) in enumerate(PREMIOS)]},
        filhos=[obj("Premio", cheio(), ativo=False, filhos=[
            bloqueio((0.08, 0.12, 0.26, 0.75)),
            obj("Painel", rect((0.5, 0.5), size=(860, 1240)), painel(),
                filhos=[
                    rotulo("Titulo", "premioDiario", 86, ESCURO,
                           rect((0.5, 0.5), pos=(0, 500), size=(780, 140))),
                    obj("Dia", rect((0.5, 0.5), pos=(0, 370), size=(600, 110)),
                        imagem("bar", AZUL, slice=[16, 16, 16, 16], sliceScale=2),
                        filhos=[obj("Texto", cheio(), texto("", 64, BRANCO))]),
                    obj("Brilho", rect((0.5, 0.5), pos=(0, 110), size=(440, 440)),
                        imagem("softDot", [1, 0.85, 0.3, 0.8])),
                    obj("Imagem", rect((0.5, 0.5), pos=(0, 110), size=(380, 380)),
                        imagem("star", BRANCO, preserveAspect=True)),
                    obj("Valor", rect((0.5, 0.5), pos=(0, -150), size=(600, 150)),
                        texto("+0", 120, LARANJA)),
                    obj("Nome", rect((0.5, 0.5), pos=(0, -270), size=(760, 100)),
                        texto("", 56, ESCURO)),
                    rotulo("Volte", "premioVolte", 40, [0.4, 0.42, 0.5, 1],
                           rect((0.5, 0.5), pos=(0, -360), size=(760, 80))),
                    barra("Coletar", -500, "coletar", VERDE, "DayReward", "DayReward.BotaoFecharMenu",
                          largura=560, altura=160, fonte=70),
                ]),
        ])])


def main():
    escreve("ItemPersonagem.json", item_personagem())
    escreve("MenuMain.json", menu_main())
    escreve("MenuPersonagens.json", menu_personagens())
    escreve("DayReward.json", day_reward())


if __name__ == "__main__":
    main()
