#!/usr/bin/env python3
"""Writes the solo-run maps (assets/scenes/maps/mapN.json) from the layouts below.

The maps are side views: the run plays in the plane z = 7.8, the camera looks toward -z,
+x is screen-right and y is up. Each layout is a list of pieces in metres; the helpers turn
them into scene objects (a mesh to see, a box collider to stand on or a trigger to enter).

  python3 tools/maps/gerar_mapas.py            # write every map
  python3 tools/maps/gerar_mapas.py 3          # only map 3
  python3 tools/maps/gerar_mapas.py --check BIN   # and load each one in BIN --headless

Edit the layouts here and regenerate: the JSON is what ships, this is how it is made.
"""
import json
import os
import subprocess
import sys

RAIZ = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PASTA_MAPAS = os.path.join(RAIZ, "assets", "scenes", "maps")

PLANO_Z = 7.8    # depth of the run
PROFUNDO = 4.0   # depth of platforms (z extent), centred on the run
BASE = -14.0     # platforms are columns reaching down to here
FUNDO_Z = 1.0    # the background sits behind the run
# Camera minus pelvis: a portrait screen sees about 18 m top to bottom and 10 m across, so the
# character is a tenth of its height; the view leads ANTECIPA metres toward the side the
# character faces, which puts the next landing spot on screen.
OFFSET_CAMERA = (0, 1.6, 15.5)
ANTECIPA = 2.5

# Layers (settings/physics.json): ground, walls and steps on "Chao", grabbable ledges on
# "Pegavel", water on "Water".
LAYER_CHAO = 10
LAYER_PEGAVEL = 14
LAYER_AGUA = 4

# Substeps per 0.02 s step and solver iterations (a scene's ScenePhysics): the cheapest setting
# at which every mechanic and map script still passes with late taps.
FISICA = (2, 8)

# A map may name only component types the program registers (it asks the built program,
# `hoprally --list-types`; HOP_BIN names another build), so pieces of a kind not yet available
# are written without that component (the object stays, so the layout and the references hold).
PROGRAMA = os.environ.get("HOP_BIN") or os.path.join(RAIZ, "build", "release", "src", "platform",
                                                     "app", "hoprally")
_tipos = None


def tipos_registrados():
    global _tipos
    if _tipos is None:
        try:
            saida = subprocess.run([PROGRAMA, "--list-types"], capture_output=True, text=True,
                                   check=True).stdout
        except (OSError, subprocess.CalledProcessError) as erro:
            sys.exit(f"cannot ask {PROGRAMA} for its component types ({erro}): build the game "
                     "first (./hop build) or set HOP_BIN")
        _tipos = set(saida.split())
    return _tipos

# The character templates: template n (n >= 1) is catalogue entry n - 1; template 0, Novato,
# belongs to no catalogue entry and is reached only by cycling past the last one.
PERSONAGENS = ["Novato", "Bolota", "Pipoca", "Faisca", "Trovao", "Cometa", "Tornado"]
MODELOS = [f"templates/characters/{p}.json" for p in PERSONAGENS]


def no_repositorio(caminho):
    """True when the asset is committed: a map names only templates that ship with it."""
    r = subprocess.run(["git", "-C", RAIZ, "ls-files", "--error-unmatch",
                        os.path.join("assets", caminho)], capture_output=True)
    return r.returncode == 0


def modelos():
    # MAPAS_MODELOS_LOCAIS=1 names them even before they are committed (for trying a map).
    if os.environ.get("MAPAS_MODELOS_LOCAIS") == "1":
        return MODELOS
    return MODELOS if all(no_repositorio(m) for m in MODELOS) else []

# The controller's jump: the impulse window in normalized time of the "Jump" state.
TIME_APLICA_FORCA = (0.3, 0.45)  # the launch phase of the "Jump" clip


def tem(tipo):
    return tipo in tipos_registrados()


# ---------------------------------------------------------------------------------------
# Colours
PALETAS = {
    # grass tops, earth sides, background, sky
    "prado": dict(topo=(0.42, 0.78, 0.36), terra=(0.62, 0.45, 0.3), fundo=(0.55, 0.8, 0.95),
                  ceu=(0.62, 0.84, 0.98), degrau=(0.85, 0.7, 0.45)),
    "praia": dict(topo=(0.96, 0.86, 0.58), terra=(0.8, 0.62, 0.42), fundo=(0.5, 0.82, 0.92),
                  ceu=(0.56, 0.86, 0.96), degrau=(0.9, 0.76, 0.5)),
    "bosque": dict(topo=(0.3, 0.62, 0.34), terra=(0.45, 0.34, 0.26), fundo=(0.45, 0.68, 0.62),
                   ceu=(0.6, 0.8, 0.78), degrau=(0.6, 0.48, 0.34)),
    "doce": dict(topo=(0.98, 0.62, 0.74), terra=(0.78, 0.52, 0.62), fundo=(0.86, 0.74, 0.94),
                 ceu=(0.92, 0.82, 0.98), degrau=(0.98, 0.86, 0.6)),
    "poente": dict(topo=(0.95, 0.66, 0.36), terra=(0.6, 0.36, 0.3), fundo=(0.94, 0.6, 0.5),
                   ceu=(0.98, 0.72, 0.56), degrau=(0.98, 0.8, 0.5)),
    "gelo": dict(topo=(0.9, 0.96, 1.0), terra=(0.55, 0.68, 0.82), fundo=(0.5, 0.58, 0.8),
                 ceu=(0.66, 0.74, 0.92), degrau=(0.78, 0.88, 0.98)),
}
COR_AGUA = (0.25, 0.6, 0.95, 0.75)
COR_BORRACHA = (0.95, 0.3, 0.55)
COR_ESPINHO = (0.55, 0.56, 0.62)
COR_PLATAFORMA = (0.98, 0.78, 0.25)
COR_BARRA = (0.85, 0.45, 0.2)
COR_PULAR = (0.3, 0.85, 0.95)
COR_ESTRELA = (1.0, 0.85, 0.15)
COR_CHECKPOINT = (0.3, 0.95, 0.5)
COR_SAIDA = (1.0, 1.0, 1.0)


def r4(v):
    return round(float(v), 4)


def vec(*v):
    return [r4(x) for x in v]


def material(cor, look="simple", **extra):
    c = list(cor) + ([1.0] if len(cor) == 3 else [])
    m = {"look": look, "color": vec(*c)}
    m.update(extra)
    return m


def mesh(kind, size, cor, look="simple", **extra):
    if not tem("MeshRenderer"):
        return []
    return [{"type": "MeshRenderer", "mesh": kind, "size": vec(*size),
             "material": material(cor, look, **extra)}]


def caixa(size, trigger=False):
    if not tem("BoxCollider"):
        return []
    c = {"type": "BoxCollider", "size": vec(*size)}
    if trigger:
        c["isTrigger"] = True
    return [c]


class Mapa:
    def __init__(self, numero, nome, paleta):
        self.numero = numero
        self.nome = nome
        self.cores = PALETAS[paleta]
        self.nivel = []    # static geometry
        self.perigos = []  # water, deadly volumes, rubber
        self.itens = []    # stars, checkpoints
        self.moveis = []   # moving platforms
        self.extra = []    # decoration
        self.inicio = None
        self.saida = None
        self.xmin, self.xmax, self.ymin, self.ymax = 1e9, -1e9, 1e9, -1e9
        self.contagem = {}
        self.topos = []  # (x0, x1, height) of every top a body runs on

    def _nome(self, base):
        n = self.contagem.get(base, 0) + 1
        self.contagem[base] = n
        return f"{base}{n}"

    def _limites(self, x0, x1, y0, y1):
        self.xmin, self.xmax = min(self.xmin, x0), max(self.xmax, x1)
        self.ymin, self.ymax = min(self.ymin, y0), max(self.ymax, y1)

    # ---- pieces -------------------------------------------------------------------------
    def coluna(self, x0, x1, topo, base=BASE, cor=None, tag=None, nome="Plataforma"):
        """A column of ground from `base` up to `topo`, with a grass cap."""
        alto = topo - base
        largura = x1 - x0
        o = {"name": self._nome(nome), "layer": LAYER_CHAO,
             "position": vec((x0 + x1) / 2, (topo + base) / 2, PLANO_Z),
             "components": mesh("box", (largura, alto, PROFUNDO), cor or self.cores["terra"])
             + caixa((largura, alto, PROFUNDO)),
             "children": [{"name": "Topo",
                           "position": vec(0, alto / 2 - 0.1, 0),
                           "components": mesh("box", (largura + 0.06, 0.24, PROFUNDO + 0.06),
                                              self.cores["topo"])}]}
        if tag:
            o["tag"] = tag
        self.nivel.append(o)
        self._limites(x0, x1, topo - 2, topo)
        self.topos.append((x0, x1, topo))
        return o

    def degrau(self, x0, x1, base, altura):
        """A step standing on the ground at `base`: low enough that the front ray (from the
        pelvis) passes over it, high enough that the step ray sees its top."""
        o = {"name": self._nome("Degrau"), "layer": LAYER_CHAO,
             "position": vec((x0 + x1) / 2, base + altura / 2, PLANO_Z),
             "components": mesh("box", (x1 - x0, altura, PROFUNDO), self.cores["degrau"])
             + caixa((x1 - x0, altura, PROFUNDO))}
        self.nivel.append(o)
        self.topos.append((x0, x1, base + altura))
        return o

    def parede(self, x0, x1, base, altura):
        """A wall: the running character stops in front of it (its x faces have normal ±1)."""
        o = {"name": self._nome("Parede"), "layer": LAYER_CHAO,
             "position": vec((x0 + x1) / 2, base + altura / 2, PLANO_Z),
             "components": mesh("box", (x1 - x0, altura, PROFUNDO), self.cores["terra"])
             + caixa((x1 - x0, altura, PROFUNDO))}
        self.nivel.append(o)
        self._limites(x0, x1, base, base + altura)
        return o

    def beiral(self, x, topo):
        """A low rim at the far end of the exit's ledge: a body that runs into the exit and
        on would go over the edge and celebrate on the ground below, out of view."""
        return self.parede(x, x + 0.3, topo, 1.0)

    def pular(self, x0, x1, topo, espessura=0.3):
        """A jump pad: a thin plank tagged "Pular" over an open pit; the running character
        jumps as soon as the point ahead of it is over the plank."""
        o = {"name": self._nome("Pular"), "tag": "Pular", "layer": LAYER_CHAO,
             "position": vec((x0 + x1) / 2, topo - espessura / 2, PLANO_Z),
             "components": mesh("box", (x1 - x0, espessura, PROFUNDO), COR_PULAR)
             + caixa((x1 - x0, espessura, PROFUNDO))}
        self.nivel.append(o)
        return o

    def espinhos(self, x0, x1, chao, altura=0.6):
        """A bed of spikes on the ground: a deadly trigger with cones to see."""
        n = max(1, int(round((x1 - x0) / 0.5)))
        passo = (x1 - x0) / n
        cones = []
        for i in range(n):
            for z in (-1.2, 0, 1.2):
                cones.append({"name": f"Ponta{i}_{int(z * 10)}",
                              "position": vec(x0 + passo * (i + 0.5) - (x0 + x1) / 2,
                                              -altura / 2 + 0.3, z),
                              "rotation": [0, 45, 0],
                              "components": mesh("wedge", (0.3, 0.6, 0.3), COR_ESPINHO)})
        o = {"name": self._nome("Espinhos"), "tag": "Mortal",
             "position": vec((x0 + x1) / 2, chao + altura / 2, PLANO_Z),
             "components": caixa((x1 - x0, altura, PROFUNDO), trigger=True),
             "children": cones}
        self.perigos.append(o)
        return o

    def mortal(self, x0, x1, y0, y1, nome="Abismo"):
        """A deadly volume with nothing to see (the bottom of the pits)."""
        o = {"name": self._nome(nome), "tag": "Mortal",
             "position": vec((x0 + x1) / 2, (y0 + y1) / 2, PLANO_Z),
             "components": caixa((x1 - x0, y1 - y0, PROFUNDO + 8), trigger=True)}
        self.perigos.append(o)
        return o

    def agua(self, x0, x1, superficie, fundo):
        """A pool: a water trigger over a floor deep enough for the drop to be seen."""
        alto = superficie - fundo
        o = {"name": self._nome("Agua"), "tag": "Agua", "layer": LAYER_AGUA,
             "position": vec((x0 + x1) / 2, fundo + alto / 2, PLANO_Z),
             "components": mesh("box", (x1 - x0, alto, PROFUNDO + 0.4), COR_AGUA, look="seeThrough",
                                seeThroughAlpha=0.75)
             + caixa((x1 - x0, alto - 0.3, PROFUNDO + 0.4), trigger=True)}
        self.perigos.append(o)
        self.coluna(x0, x1, fundo, BASE, nome="FundoAgua")
        return o

    def borracha(self, x0, x1, topo, espessura=0.5):
        """A rubber pad: falling on it throws the character high up."""
        o = {"name": self._nome("Borracha"), "tag": "Borracha", "layer": LAYER_CHAO,
             "position": vec((x0 + x1) / 2, topo - espessura / 2, PLANO_Z),
             "components": mesh("box", (x1 - x0, espessura, PROFUNDO), COR_BORRACHA)
             + caixa((x1 - x0, espessura, PROFUNDO))}
        self.perigos.append(o)
        self.coluna(x0, x1, topo - espessura, BASE, nome="BaseBorracha")
        return o

    def elevador(self, x0, x1, y_inicio, y_max, velocidade):
        """A platform tagged "Movel" that rises at `velocidade` m/s from `y_inicio` and starts
        over when it passes `y_max`."""
        comps = mesh("box", (x1 - x0, 0.5, PROFUNDO), COR_PLATAFORMA) + caixa((x1 - x0, 0.5, PROFUNDO))
        if tem("PlatBasic"):
            comps.append({"type": "PlatBasic", "velocidade": vec(0, velocidade, 0),
                          "maximo": vec(0, y_max, 0)})
        o = {"name": self._nome("Elevador"), "tag": "Movel", "layer": LAYER_CHAO,
             "position": vec((x0 + x1) / 2, y_inicio - 0.25, PLANO_Z), "components": comps}
        self.moveis.append(o)
        self._limites(x0, x1, y_inicio, y_max)
        return o

    def poco_elevador(self, x0, x1, fim):
        """A lift from 3 m up to 7 m between x0 and x1, in a shaft: a low wall on the near side
        keeps a body the lift drops back with in the shaft, and the high ground (5.5 m, on to
        `fim`) reaches 2 cm into it, so the drop ray finds no crack."""
        self.coluna(round(x0 - 0.1, 4), round(x1 + 0.1, 4), 3.0)
        self.elevador(x0, x1, 3.0, 7.0, 0.5)
        self.parede(round(x0 - 0.4, 4), round(x0 - 0.1, 4), 3.0, 1.8)
        self.coluna(round(x1 - 0.02, 4), fim, 5.5)

    def barra(self, x0, x1, y):
        """A grabbable bar (layer 14): a hand touching it holds on."""
        comps = (mesh("cylinder", (0.25, x1 - x0, 0.25), COR_BARRA)
                 + caixa((x1 - x0, 0.25, 1.6), trigger=False))
        o = {"name": self._nome("Barra"), "layer": LAYER_PEGAVEL,
             "position": vec((x0 + x1) / 2, y, PLANO_Z), "rotation": [0, 0, 90],
             "components": comps}
        # the cylinder lies along x; the collider is given in the turned frame
        if tem("BoxCollider"):
            o["components"][-1]["size"] = vec(0.25, x1 - x0, 1.6)
        self.nivel.append(o)
        return o

    def moinho(self, x, y, raio, velocidade, cor):
        """Decoration: a windmill turning in the background."""
        pas = []
        for i in range(4):
            pas.append({"name": f"Pa{i}", "rotation": [0, 0, 90 * i],
                        "children": [{"name": "Lamina", "position": vec(0, raio / 2, 0),
                                      "components": mesh("box", (0.5, raio, 0.1), cor)}]})
        comps = mesh("cylinder", (0.4, 0.3, 0.4), (0.4, 0.3, 0.25))
        if tem("RotarSimples"):
            comps.append({"type": "RotarSimples", "velocidade": velocidade, "eixo": [0, 0, 1]})
        self.extra.append({"name": self._nome("Moinho"), "position": vec(x, y, FUNDO_Z + 1.5),
                           "components": comps, "children": pas})
        self.extra.append({"name": self._nome("Torre"), "position": vec(x, (y + BASE) / 2, FUNDO_Z + 1.2),
                           "components": mesh("box", (0.8, y - BASE, 0.6), (0.85, 0.8, 0.72))})

    def estrela(self, x, y):
        self.itens.append(self._item("Estrela", "estrela", x, y, COR_ESTRELA))

    def checkpoint(self, x, y):
        self.itens.append(self._item("Checkpoint", "checkpoint", x, y, COR_CHECKPOINT))

    def _item(self, base, tipo, x, y, cor):
        comps = caixa((0.9, 0.9, 2.0), trigger=True)
        if tem("ItemPegavel"):
            comps.append({"type": "ItemPegavel", "tipo": tipo})
        visual = (mesh("sphere", (0.6, 0.6, 0.6), cor, look="outline") if tipo == "estrela"
                  else mesh("cylinder", (0.5, 1.4, 0.5), cor, look="outline"))
        filho = {"name": "Visual", "components": visual}
        if tem("RotarSimples"):
            filho["components"] = visual + [{"type": "RotarSimples", "velocidade": 90,
                                             "eixo": [0, 1, 0]}]
        return {"name": self._nome(base), "tag": "Pegavel",
                "position": vec(x, y, PLANO_Z), "components": comps, "children": [filho]}

    def comeco(self, x, y):
        self.inicio = (x, y)

    def fim(self, x, y):
        self.saida = (x, y)

    # ---- the scene ----------------------------------------------------------------------
    def _costuras(self):
        """Two tops of one height that meet edge to edge leave a seam the feet catch on
        mid-run: one box must carry such a stretch."""
        for a in self.topos:
            for b in self.topos:
                if a is not b and abs(a[2] - b[2]) < 0.01 and abs(b[0] - a[1]) < 0.05:
                    raise AssertionError(f"{self.nome}: a seam at x = {a[1]:g} between two "
                                         f"tops at {a[2]:g}")

    def cena(self):
        assert self.inicio and self.saida, self.nome
        self._costuras()
        ix, iy = self.inicio
        margem = 6
        objetos = []

        # Light: from above, a little from the camera's side and from the left.
        if tem("Light"):
            objetos.append({"name": "Luz", "rotation": [52, 160, 0],
                            "components": [{"type": "Light", "intensity": 1.05,
                                            "shadowDistance": 40,
                                            "ambientSky": vec(*[c * 0.75 for c in self.cores["ceu"]]),
                                            "ambientGround": vec(*[c * 0.5 for c in self.cores["terra"]])}]})

        # Physics effort: 4 substeps of 0.005 s as everywhere, 6 solver iterations instead of
        # 10 (fewer substeps leave the step climb short; 4 iterations make landings differ).
        if tem("ScenePhysics"):
            objetos.append({"name": "Fisica", "components": [
                {"type": "ScenePhysics", "substeps": FISICA[0], "solverIterations": FISICA[1]}]})

        # Background: one wide panel behind the run with hills and clouds on it; tagged
        # "Fundo" so that touching it does nothing.
        largura = (self.xmax - self.xmin) + 80
        altura = (self.ymax - BASE) + 60
        cx, cy = (self.xmin + self.xmax) / 2, (self.ymax + BASE) / 2
        fundo = {"name": "Fundo", "tag": "Fundo", "position": vec(cx, cy, FUNDO_Z - 0.5),
                 "components": mesh("box", (largura, altura, 1), self.cores["fundo"], look="unlit"),
                 "children": []}
        morro = [c * 0.85 for c in self.cores["topo"]]
        morro_longe = [0.5 * c + 0.5 * f for c, f in zip(self.cores["topo"], self.cores["fundo"])]
        x = self.xmin - 20
        i = 0
        while x < self.xmax + 20:
            # far hills first, then nearer and darker ones in front of them
            for (dx, w, h, cor, dz) in ((0, 22, 9, morro_longe, 0.6), (9, 16, 6, morro, 0.9)):
                fundo["children"].append({
                    "name": f"Morro{i}", "position": vec(x + dx - cx, self.ymin - 26 + h - cy, dz),
                    "scale": vec(w, 40, 0.2),
                    "components": mesh("sphere", (1, 1, 1), cor, look="unlit")})
                i += 1
            x += 21
        x, i = self.xmin - 10, 0
        while x < self.xmax + 14:
            y = self.ymax + 3 + (i % 3) * 2.5
            for j, (dx, dy, w) in enumerate(((0, 0, 3.2), (1.8, 0.5, 2.6), (-1.6, 0.2, 2.2))):
                fundo["children"].append({
                    "name": f"Nuvem{i}_{j}", "position": vec(x + dx - cx, y + dy - cy, 1.0),
                    "scale": vec(w, w * 0.6, 0.2),
                    "components": mesh("sphere", (1, 1, 1), (1, 1, 1), look="unlit")})
            x += 11 + (i % 2) * 4
            i += 1
        objetos.append(fundo)

        # The pits end in a deadly volume over a floor: the drop ray must hit something for a
        # pit to be seen as one. The floor is not drawn; bands of mist, thicker the deeper they
        # go, swallow the columns so the pit reads as bottomless.
        self.mortal(self.xmin - 30, self.xmax + 30, BASE, BASE + 3, nome="Abismo")
        self.nivel.append({"name": "FundoAbismo", "layer": LAYER_CHAO,
                           "position": vec(cx, BASE - 1, PLANO_Z),
                           "components": caixa((largura, 2, PROFUNDO + 8))})
        nevoa = [0.55 * c + 0.45 for c in self.cores["fundo"]]
        for i in range(10):
            topo, baixo, alfa = -4.0 - 0.9 * i, BASE - 30, 0.09
            self.extra.append({"name": f"Nevoa{i + 1}",
                               "position": vec(cx, (topo + baixo) / 2,
                                               PLANO_Z + PROFUNDO / 2 + 0.3 + 0.05 * i),
                               "components": mesh("box", (largura, topo - baixo, 0.02),
                                                  (*nevoa, alfa), look="unlit")})

        def grupo(nome, filhos):
            if filhos:
                objetos.append({"name": nome, "children": filhos})

        grupo("Nivel", self.nivel)
        grupo("Moveis", self.moveis)
        grupo("Perigos", self.perigos)
        grupo("Itens", self.itens)
        grupo("Decoracao", self.extra)

        sx, sy = self.saida
        saida = {"name": "Saida", "tag": "Saida", "position": vec(sx, sy + 1.25, PLANO_Z),
                 "components": caixa((1.6, 2.5, 3.0), trigger=True),
                 "children": [
                     {"name": "Arco", "position": vec(0, 1.2, 0),
                      "components": mesh("box", (1.8, 0.25, 0.3), COR_SAIDA, look="outline")},
                     {"name": "PosteE", "position": vec(-0.8, 0, 0),
                      "components": mesh("box", (0.2, 2.5, 0.3), COR_SAIDA, look="outline")},
                     {"name": "PosteD", "position": vec(0.8, 0, 0),
                      "components": mesh("box", (0.2, 2.5, 0.3), COR_SAIDA, look="outline")},
                     {"name": "Bandeira", "position": vec(0, 1.9, 0),
                      "components": mesh("box", (0.9, 0.6, 0.05), (0.95, 0.3, 0.3), look="outline")}]}
        objetos.append(saida)

        # The player's start, a character the controller replaces by the chosen one.
        jogador = {"name": "Player", "tag": "Player", "position": vec(ix, iy, PLANO_Z),
                   "rotation": [0, 90, 0]}
        if tem("Controle") and modelos():
            jogador["template"] = modelos()[1]
        objetos.append(jogador)

        # The camera follows the pelvis from in front of the run, a little above it, kept
        # inside the map's box; portrait screens see about 12 m across.
        camera = {"name": "Camera", "tag": "MainCamera",
                  "position": vec(ix + OFFSET_CAMERA[0], iy + 1 + OFFSET_CAMERA[1],
                                  PLANO_Z + OFFSET_CAMERA[2]),
                  "rotation": [8, 180, 0], "components": []}
        if tem("Camera"):
            camera["components"].append({"type": "Camera", "fieldOfView": 60,
                                         "backgroundColor": vec(*self.cores["ceu"], 1)})
        if tem("CameraControl"):
            camera["components"].append({
                "type": "CameraControl", "cameraModo": "back", "alvo": "Player",
                "offsetNormal": vec(*OFFSET_CAMERA), "smoothVelo": 3, "diferencaYmax": 6,
                "antecipacao": ANTECIPA, "manterNoQuadro": 0.75,
                "usarLimites": True, "CameraMinimo": "CameraMinimo",
                "CameraMaximo": "CameraMaximo", "visaoMask": 0,
                **({"efeitoConfete": "Camera/Confete"} if tem("ParticleSystem") else {})})
        if tem("ParticleSystem"):
            # confetti bursts from just below the view, toward the character
            camera["children"] = [{"template": "templates/effects/Confete.json", "name": "Confete",
                                   "active": False, "position": vec(0, -3.5, 6),
                                   "rotation": [-60, 0, 0]}]
        objetos.append(camera)
        objetos.append({"name": "CameraMinimo",
                        "position": vec(self.xmin - 2, self.ymin - 4, PLANO_Z + OFFSET_CAMERA[2])})
        objetos.append({"name": "CameraMaximo",
                        "position": vec(self.xmax + 2, self.ymax + 8, PLANO_Z + OFFSET_CAMERA[2])})

        # The HUD and the in-run panels.
        if tem("Menus"):
            objetos.append({"template": "templates/ui/MenusSolo.json", "name": "Menus"})

        # Effect pools: the water splash.
        if tem("PoolingCentral"):
            objetos.append({
                "name": "Pools",
                "components": [{"type": "PoolingCentral", "EfeitoSplashWater": "Pools/SplashAgua"}],
                "children": [{"name": "SplashAgua", "components": [
                    {"type": "PoolObjs", "uso": "respingo na agua",
                     "quem": "templates/effects/SplashAgua.json", "quantos": 6}]}]})

        # The texts: a map started on its own shows texts, not their ids (one instance lives
        # across scene loads, so a map reached from the menus keeps the chosen language).
        if tem("TextManager"):
            objetos.append({"name": "TextManager", "components": [{"type": "TextManager"}]})

        # The music player: the first one made lives on across scene loads.
        if tem("Musica"):
            objetos.append({"template": "templates/audio/Musica.json", "name": "Musica"})

        # The services: the ad manager (one lives across maps), the scene's engine-ad object,
        # analytics, the reminders and the development shots.
        if tem("GoogleAds"):
            objetos.append({"name": "GoogleAds", "components": [{"type": "GoogleAds"}]})
        servicos = [{"type": t} for t in ("Ads", "AnalyticsCentral", "NotificationsCentral", "SuperShot") if tem(t)]
        if servicos:
            objetos.append({"name": "Servicos", "components": servicos})

        controle = {"name": "Controle", "components": []}
        if tem("InfoSave"):
            controle["components"].append({"type": "InfoSave", "mapas": "catalogues/mapas.json"})
        if tem("AudioSource"):
            controle["components"].append({"type": "AudioSource"})
        if tem("Controle"):
            controle["components"].append({
                "type": "Controle", "player": "Player", "modelos": modelos(),
                "somEstrelas": ["star_1", "star_2", "star_3"],
                "layerChao": 1 << LAYER_CHAO,
                "timeAplicaForca": vec(*TIME_APLICA_FORCA)})
        objetos.append(controle)

        return {"objects": objetos}


# ---------------------------------------------------------------------------------------
# The maps. Measures of the character (templates/characters): the drop-test point is
# 0.8 m ahead of the body and about 0.95 m up, the pelvis about 0.9 m up. So a running jump
# starts 0.8 m before an edge and clears GAP metres of pit at the same height; a step must be
# taller than 0.75 m (seen by the step ray) and lower than the pelvis (or it is a wall), and
# the pelvis dips as a run starts, so a step stays well under it; a run that starts close to
# a step is stopped by its face, so a landing leaves a few metres before the next one;
# a pit is only seen as a drop when it is at least 3 m deeper than that point. Slabs float
# (islands), so that a path can turn back below itself; columns reach down into the mist.
GAP = 2.2
DEGRAU = 0.79
LAJE = 1.2  # thickness of a floating slab


def mapa1():
    """Tutorial: turn to the right, two running jumps, a step up and a run into the exit."""
    m = Mapa(1, "Primeiros Pulos", "prado")
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 9, 0)
    m.estrela(9 + GAP / 2, 1.4)
    m.coluna(9 + GAP, 23, -0.5)
    m.estrela(14, 0.4)
    # the step up to the exit, a few metres past where the second jump lands; the exit is on
    # screen from that landing
    m.degrau(17.5, 23, -0.5, DEGRAU)
    m.fim(20, -0.5 + DEGRAU)
    return m


def mapa2():
    """A jump pad over spikes, a checkpoint, then down and back to the left."""
    m = Mapa(2, "Trampolim", "praia")
    # top island: pad, spikes, the edge
    m.coluna(-6, -1.5, 8, base=8 - LAJE, nome="Ilha")
    m.pular(-1.5, -0.5, 8)
    m.coluna(-0.5, 7, 8, base=8 - LAJE, nome="Ilha")
    m.espinhos(-0.5, 0.9, 8)
    m.comeco(-4.5, 8)
    m.estrela(-0.3, 9.9)
    # the middle island below it, reaching further right
    m.estrela(9.4, 9.9)
    # a drop of 5 m from a running jump carries about 9 m: the island reaches well past that
    m.coluna(1, 22, 3, base=3 - LAJE, nome="Ilha")
    m.checkpoint(11, 3.7)
    # back to the left, down to the bottom island and the exit
    m.coluna(-18, 3, -2, nome="Chao")
    m.estrela(-10.4, -1.0)  # the drop lands near x = -8.5, then the run to the exit
    m.fim(-13, -2)
    return m


def mapa3():
    """Water under the gaps, then a lift up to the exit above."""
    m = Mapa(3, "Lagoa", "bosque")
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.agua(3, 3 + GAP, -3.2, -7)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 9, 0)
    m.checkpoint(7.5, 0.7)
    m.agua(9, 9 + GAP + 0.2, -3.2, -7)
    m.estrela(9 + GAP / 2 + 0.1, 1.6)
    # the lift's shaft at the right end of the low ground, under the high slab
    x0 = 9 + GAP + 0.2
    m.coluna(x0, 21, 0)
    # the lift rises 4 m past the high ground: stepping off works anywhere in those 4 s
    m.parede(21, 22, 0, 10)
    m.elevador(17.6, 20.9, 0, 9.2, 1.0)
    m.coluna(11.5, 17.4, 5.2, base=5.2 - LAJE, nome="Alto")
    m.beiral(11.5, 5.2)
    m.estrela(19.8, 3.6)  # in the shaft: the lift carries the character through it
    m.fim(12.8, 5.2)
    return m


def mapa4():
    """A rubber pad throws the character up to the high ground; a pad over spikes there."""
    m = Mapa(4, "Borracha", "doce")
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 9, 0)
    # across the pit onto the rubber: thrown up at 15 m/s with the jump's 4.7 m/s forward,
    # over the high ground's edge, down about 12 m further on
    m.borracha(9 + GAP, 16, -0.3)
    m.estrela(18.8, 7.8)
    m.coluna(20, 34, 6.5)
    m.checkpoint(31, 7.2)
    m.pular(34, 35, 6.5)
    m.coluna(35, 42, 6.5)
    m.espinhos(35, 36.5, 6.5)
    m.estrela(35.1, 8.4)
    m.fim(40, 6.5)
    return m


def mapa5():
    """A bar to hang from over the water, then a lift and spikes."""
    m = Mapa(5, "Cipo", "poente")
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 9, 0)
    m.checkpoint(7.5, 0.7)
    # the bar hangs past a narrow pool: the jump catches its near end, and the hands let go
    # over the shore
    m.agua(9, 9.9, -3.2, -7)
    m.barra(10.8, 12.6, 3.0)
    m.estrela(11.6, 1.4)
    x0 = 9.9
    m.coluna(x0, 23, -1)
    m.parede(23, 24, -1, 9)
    m.elevador(19.6, 22.9, -1, 6.2, 1.0)
    m.coluna(12.5, 17, 4.2, base=4.2 - LAJE, nome="Alto")
    m.beiral(12.5, 4.2)
    m.pular(17, 18, 4.2)
    m.coluna(18, 19.4, 4.2, base=4.2 - LAJE, nome="Alto")
    m.espinhos(15.6, 17, 4.2)
    m.estrela(16.9, 6.1)
    m.fim(13.5, 4.2)
    return m


def mapa6():
    """Everything: jumps, a pad over spikes, water, rubber, a step, a bar, a lift."""
    m = Mapa(6, "Tudo Junto", "gelo")
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.agua(3, 3 + GAP, -3.2, -7)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 9, 0)
    m.pular(9, 10, 0)
    m.coluna(10, 16, 0)
    m.espinhos(10, 11.4, 0)
    m.checkpoint(14.5, 0.7)
    # the jump from the checkpoint's ledge comes down 5 to 5.5 m past its take-off: on the
    # rubber, whose throw lands about 11 m further on, on the long ledge before the step
    m.borracha(16 + GAP, 22.5, -0.3)
    m.estrela(22.6, 7.8)
    # the step stands 3 m past where the throw comes down: the first tap runs up to it
    m.coluna(24, 42, 6.5)
    # one step up to the pool's edge: a seam between two tops of one height trips a run
    m.degrau(36, 42, 6.5, DEGRAU)
    # as on map 5: the hands take the bar's near end past the pool, and the drop lands ashore
    m.barra(43.8, 45.6, 6.5 + DEGRAU + 3.0)
    m.agua(42, 42.6, 6.5 + DEGRAU - 3.2, 0)  # narrow: a body that tips back stays ashore
    m.checkpoint(47.5, 6.7)
    m.coluna(42.6, 56, 6)
    m.parede(56, 57, 6, 9)
    m.elevador(52.6, 55.9, 6, 13.2, 1.0)
    m.coluna(46.5, 52.4, 11.2, base=11.2 - LAJE, nome="Alto")
    m.beiral(46.5, 11.2)
    m.estrela(49.5, 11.9)
    m.fim(48, 11.2)
    m.moinho(30, 14, 4, 40, (0.95, 0.95, 1.0))
    return m


def mapa7():
    """A long chain: over water, down a ledge, the pad over spikes, water again, the lift."""
    m = Mapa(7, "Corrente", "praia")
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.agua(3, 3 + GAP, -3.2, -7)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 9, 0)
    m.estrela(9 + GAP / 2, 1.4)
    m.coluna(9 + GAP, 17, -0.5)
    m.checkpoint(15, 0.2)
    m.pular(17, 18, -0.5)
    m.coluna(18, 27, -0.5)
    m.espinhos(18, 19.4, -0.5)
    m.estrela(18.3, 1.4)
    m.agua(27, 27 + GAP, -3.7, -7.5)
    m.coluna(27 + GAP, 41, -0.5)
    m.parede(41, 42, -0.5, 10)
    m.elevador(37.6, 40.9, -0.5, 8.7, 1.0)
    m.coluna(31.5, 37.4, 4.7, base=4.7 - LAJE, nome="Alto")
    m.beiral(31.5, 4.7)
    m.estrela(39.6, 3.2)  # the lift carries the standing character through it
    m.fim(33, 4.7)
    return m


def mapa8():
    """Two lifts that stop a little above the ledge to step onto: off too late, and the lift
    drops back into its shaft."""
    m = Mapa(8, "Elevadores", "bosque")
    # the upper slabs hang over the first gap: their undersides stay clear of the head at the
    # top of that jump (the pelvis rises to about 2.7 m, the head 0.7 m above it)
    alto = 5.0
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 20, 0)
    m.checkpoint(12, 0.7)
    # the first shaft: the lift tops out 1.6 m above the slab on its left
    m.parede(20, 21, 0, alto + 10)
    m.elevador(16.6, 19.9, 0, alto + 1.6, 0.7)
    # into the lift's shaft by 2 cm: a crack between them let the drop ray through, and a run
    # off the lift jumped
    m.coluna(9.5, 16.62, alto, base=alto - LAJE, nome="Alto")
    m.estrela(12.9, alto + 0.7)
    # left along the slab, over a gap to the next one, and the second shaft at its end
    m.coluna(-2, 7.3, alto, base=alto - LAJE, nome="Alto")
    m.estrela(8.4, alto + 1.6)
    m.parede(-3, -2, alto, alto + 8)
    m.elevador(-1.9, 1.4, alto, alto + 5.6, 0.7)
    m.coluna(1.38, 5.0, alto + 4, base=alto + 4 - LAJE, nome="Topo")  # into the shaft by 2 cm, as above
    m.fim(3.4, alto + 4)
    return m


def mapa9():
    """A hang over water: the bar reaches over the pool to its far shore; then the pad over
    the spikes and two gaps."""
    m = Mapa(9, "Lago do Cipo", "poente")
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 9, 0)
    m.checkpoint(7.5, 0.7)
    # the hands take the bar's near end, over the pool's far edge: letting go drops the body
    # on the shore
    m.agua(9, 9.9, -3.2, -7)
    m.barra(10.8, 12.6, 3.0)
    m.estrela(11.2, 1.4)
    m.coluna(9.9, 20, 0)
    m.pular(20, 21, 0)
    m.coluna(21, 28, 0)
    m.espinhos(21, 22.4, 0)
    m.estrela(21.3, 1.9)
    m.agua(28, 28 + GAP, -3.2, -7)
    m.coluna(28 + GAP, 36, -0.5)
    m.fim(34, -0.5)
    return m


def mapa10():
    """The rubber throws the character onto a lift, which carries it up to the high ground."""
    m = Mapa(10, "Borracha no Elevador", "doce")
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 9, 0)
    m.checkpoint(7.5, 0.7)
    m.borracha(9 + GAP, 16, -0.3)
    # the throw (15 m/s up, the run's 4.4 m/s on) peaks near x = 20.6, 12.5 m up, and comes
    # down 11 to 12.5 m past the bounce: on the lift wherever it is, 3 to 7 m up
    m.estrela(20.6, 12.3)
    # (the bounce point moves about half a metre with the moment of the tap: a wide lift)
    m.poco_elevador(24.0, 29.5, 37.6)
    m.estrela(33.6, 6.3)
    m.coluna(37.6 + GAP, 45.6, 5.0)
    m.fim(42.6, 5.0)
    return m


def mapa11():
    """Steps up between the gaps, water under them, and the pad over the spikes at the top."""
    m = Mapa(11, "Escada", "prado")
    m.coluna(-4, 8, 0)
    m.comeco(0, 0)
    m.degrau(3, 8, 0, DEGRAU)
    m.estrela(8 + GAP / 2, 2.4)
    m.agua(8, 8 + GAP, -3.2, -7)
    # room to land and stand before the next step
    m.coluna(8 + GAP, 19, DEGRAU)
    m.degrau(15, 19, DEGRAU, DEGRAU)
    m.checkpoint(12.5, DEGRAU + 0.7)
    m.estrela(19 + GAP / 2, 3.2)
    m.coluna(19 + GAP, 30, 2 * DEGRAU)
    m.pular(30, 31, 2 * DEGRAU)
    m.coluna(31, 48, 2 * DEGRAU)  # the pad's jump lands well before the last step
    m.espinhos(31, 32.4, 2 * DEGRAU)
    m.estrela(31.3, 2 * DEGRAU + 1.9)
    # the last step runs on to the map's end: a seam between two tops of one height trips a run
    m.degrau(41, 48, 2 * DEGRAU, DEGRAU)
    m.fim(46.5, 3 * DEGRAU)
    return m


def mapa12():
    """The last map: water, the pad over spikes, the rubber onto the lift, a step, the bar over
    the pool, and the timed lift to the exit."""
    m = Mapa(12, "Grande Final", "gelo")
    m.coluna(-4, 3, 0)
    m.comeco(0, 0)
    m.agua(3, 3 + GAP, -3.2, -7)
    m.estrela(3 + GAP / 2, 1.6)
    m.coluna(3 + GAP, 9, 0)
    m.pular(9, 10, 0)
    m.coluna(10, 16, 0)
    m.espinhos(10, 11.4, 0)
    m.checkpoint(14.5, 0.7)
    # as on maps 6 and 10: the jump comes down on the rubber, and its throw on a wide lift
    # 10 to 15 m past the bounce, with the star at the throw's peak
    m.borracha(16 + GAP, 22.5, -0.3)
    m.estrela(27.3, 12.3)
    m.poco_elevador(30.7, 36.2, 49.7)
    m.checkpoint(38.7, 6.2)
    # one step up to the pool's edge: a seam between two tops of one height trips a run
    m.degrau(43.7, 49.7, 5.5, DEGRAU)
    # a narrow pool: the drop from the bar lands a metre past it, and a body that tips back
    # stays ashore
    m.agua(49.7, 50.3, 5.5 + DEGRAU - 3.2, 0)
    m.barra(51.5, 53.3, 5.5 + DEGRAU + 3.0)
    m.estrela(52.0, 5.5 + DEGRAU + 1.4)
    m.coluna(50.3, 63.7, 5.5)
    m.parede(63.7, 64.7, 5.5, 10)
    m.elevador(60.3, 63.6, 5.5, 11.6, 1.0)
    m.coluna(54.2, 60.1, 10.0, base=10.0 - LAJE, nome="Alto")
    m.beiral(54.2, 10.0)
    m.fim(55.7, 10.0)
    m.moinho(30, 15, 4, 40, (0.95, 0.95, 1.0))
    return m


MAPAS = [mapa1, mapa2, mapa3, mapa4, mapa5, mapa6, mapa7, mapa8, mapa9, mapa10, mapa11, mapa12]


def escrever(n):
    m = MAPAS[n - 1]()
    cena = m.cena()
    caminho = os.path.join(PASTA_MAPAS, f"map{n}.json")
    with open(caminho, "w") as f:
        json.dump(cena, f, indent=1, ensure_ascii=False)
        f.write("\n")
    return caminho


def checar(binario, n):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    r = subprocess.run([binario, "--headless", "--scene-file", f"scenes/maps/map{n}.json",
                        "--frames", "10"], capture_output=True, text=True, env=env)
    if r.returncode != 0:
        print(r.stdout[-2000:], r.stderr[-2000:])
    return r.returncode == 0


def main(args):
    binario = None
    if "--check" in args:
        i = args.index("--check")
        binario = args[i + 1]
        del args[i:i + 2]
    numeros = [int(a) for a in args] or list(range(1, len(MAPAS) + 1))
    ok = True
    for n in numeros:
        caminho = escrever(n)
        if binario:
            passou = checar(binario, n)
            ok &= passou
            print(f"map{n}: {'loads' if passou else 'REFUSED'}")
        else:
            print(os.path.relpath(caminho, RAIZ))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
