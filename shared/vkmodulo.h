/*
 * Contract between the VK7315 program and its modules (capture, image
 * processing, map and multi-map modules, and the information entries).
 *
 * Plain C only: fixed-width integers, plain records, caller-owned streams.
 * No C++ type and no exception crosses this boundary; a module catches
 * everything at its entry and turns it into its result.
 *
 * Conventions of every entry:
 *  - the platform's C calling convention, symbols exported unmangled;
 *  - records and matrices are passed by address; the module copies what it
 *    reads and writes outputs only through the addresses it is given;
 *  - text (null-terminated strings and text in streams) is UTF-8; lines in
 *    streams end with CR LF;
 *  - images in streams are Windows bitmaps (BMP);
 *  - a module keeps no reference to anything it was given after it returns.
 */
#ifndef VKMODULO_H
#define VKMODULO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Contract version a module may export as `VKVersaoContrato`. A module
 * without that entry is taken to speak version 1. */
#define VK_VERSAO_CONTRATO 1

/* 360 meridian rows (row m is data meridian m + 1) of 17 ring points. */
#define VK_MERIDIANOS 360
#define VK_PONTOS_ANEL 17

typedef double TMatrizAngAnel[VK_MERIDIANOS][VK_PONTOS_ANEL];
typedef int32_t TMatrizAng[VK_MERIDIANOS];

/* Pupil box in frontal-image pixels; Esquerda + Topo <= 0 means no pupil. */
typedef struct TPupila {
    int32_t Esquerda;
    int32_t Topo;
    int32_t Direita;
    int32_t Base;
} TPupila;

typedef struct TParamMapa {
    double Tipo;          /* instrument model code */
    double FatorCorrecao; /* millimetres per frontal-image pixel */
    double Z0;
} TParamMapa;

typedef struct TResultadoVisualizar {
    double KCurvo;
    double KPlano;
    double RaioCurvo;
    double RaioPlano;
    double DeltaDioptria;
    double DeltaRaio;
    double EixoCurvo;
    double EixoPlano;
    double MaiorDioptria;
} TResultadoVisualizar;

/* Memory stream, created and owned by the caller. A growable byte buffer
 * with a current position. `Origem` of Posiciona: 0 from the start,
 * 1 from the current position, 2 from the end. Every function returns -1
 * on failure. */
#define VK_ORIGEM_INICIO 0
#define VK_ORIGEM_ATUAL 1
#define VK_ORIGEM_FIM 2

typedef struct VKFluxo VKFluxo;
struct VKFluxo {
    void *Contexto;
    int64_t (*Le)(VKFluxo *fluxo, void *destino, int64_t quantidade);
    int64_t (*Escreve)(VKFluxo *fluxo, const void *origem, int64_t quantidade);
    int64_t (*Posiciona)(VKFluxo *fluxo, int64_t deslocamento, int32_t origem);
    int64_t (*Tamanho)(VKFluxo *fluxo);
};

/* Window handle of the calling form. Opaque to modules built elsewhere;
 * inside our process it carries the caller's QWidget*, so that module
 * windows are modal to it. May be null. */
typedef struct VKJanelaOpaca *VKHandle;

/* Capture module. Olho: 1 right eye, 0 left eye. Titulo may be null.
 * The caller judges success by the frontal stream alone (>= 10 bytes). */
typedef int32_t (*TDigitalizar)(VKHandle Handle, VKFluxo *ImagemFrontal,
                                VKFluxo *ImagemLateral, int32_t Olho,
                                const char *Titulo);

/* Processing module: ring detection. Returns 1 on success. */
typedef int32_t (*TProcessaImagem)(VKHandle Handle, VKFluxo *ImagemFrontal,
                                   double *CentroX, double *CentroY,
                                   TMatrizAngAnel *MatAnel2, TMatrizAng *MatAng,
                                   TMatrizAngAnel *MatAnel1, TPupila *Pupila,
                                   double FatorCorrecao);

/* Processing module, optional entry `MotivoProcessamento`: one text line
 * about the last ProcessaImagem call since the module was loaded: why it
 * failed, or what the operator should know about a success (a sector that
 * could not be read); an empty line when there is nothing to say. Callers
 * that do not look it up lose nothing. Returns 1 when it wrote the line. */
typedef int32_t (*TMotivoProcessamento)(VKFluxo *Saida);

/* Processing module: one calibration sphere. Raio as displayed ("7,73").
 * Returns 1 on success; Saida receives the sphere's calibration text. */
typedef int32_t (*TProcessaEsfera)(VKHandle Handle, VKFluxo *Imagem,
                                   const char *Raio, VKFluxo *Saida,
                                   double FatorCorrecao);

/* Map module: interactive session; returns when the map window closes.
 * ImagemFrontal, ImagemLateral and DadosPac may be null. */
typedef int32_t (*TProcessaMapa)(VKHandle Handle, VKFluxo *ImagemFrontal,
                                 VKFluxo *ImagemLateral, double CentroX,
                                 double CentroY, VKFluxo *DadosPac,
                                 const TMatrizAngAnel *MatAnel2,
                                 const TMatrizAng *MatAng,
                                 const TMatrizAngAnel *MatAnel1,
                                 const TPupila *Pupila,
                                 const TParamMapa *ParamMapa);

/* Map module: preview picture (640 x 480 BMP into Saida, rewound). */
typedef int32_t (*TVisualizar)(VKHandle Handle, VKFluxo *Saida,
                               VKFluxo *ImagemFrontal, double CentroX,
                               double CentroY, const TMatrizAngAnel *MatAnel2,
                               const TMatrizAng *MatAng,
                               const TMatrizAngAnel *MatAnel1,
                               const TPupila *Pupila,
                               TResultadoVisualizar *Resultado,
                               double FatorCorrecao);

/* The tangential module's preview takes no correction factor. */
typedef int32_t (*TVisualizarTangencial)(VKHandle Handle, VKFluxo *Saida,
                                         VKFluxo *ImagemFrontal, double CentroX,
                                         double CentroY,
                                         const TMatrizAngAnel *MatAnel2,
                                         const TMatrizAng *MatAng,
                                         const TMatrizAngAnel *MatAnel1,
                                         const TPupila *Pupila,
                                         TResultadoVisualizar *Resultado);

/* Map and multi-map modules: four lines (description, kind, maps, version). */
typedef int32_t (*TInfoMapa)(VKFluxo *Saida);

/* Capture and processing modules: at least two lines (name, version). */
typedef int32_t (*TInfo)(VKFluxo *Saida);

/* Multi-map module, first call. Returns 1 to go on. */
typedef int32_t (*TWizard)(VKHandle Handle, VKFluxo *ListaExames,
                           VKFluxo *ExamesEscolhidos, VKFluxo *Resposta,
                           int32_t Tipo);

/* Multi-map module, second call: one element per chosen exam in each array. */
typedef int32_t (*TProcessaMapas)(VKHandle Handle, VKFluxo *const *DadosPac,
                                  const TMatrizAngAnel *MatAnel2,
                                  const TMatrizAng *MatAng,
                                  const TMatrizAngAnel *MatAnel1,
                                  const TPupila *Pupila, int32_t NumeroExames,
                                  VKFluxo *Resposta,
                                  const TParamMapa *ParamMapa);

/* What the host can do with the exam a map window shows, offered through
 * the map module's optional entry `DefineAcaoExame`. */
#define VK_ACAO_EXPORTAR_DICOM 1 /* the exam's DICOM objects into a folder */
#define VK_ACAO_ENVIAR_PACS 2    /* the same sent to the clinic's archive */

/* Host callback: runs action Acao on the exam the map was opened for, with
 * Janela (the map window) as the parent of the host's dialogs and messages;
 * the host tells the operator the outcome itself. Returns 1 when done. */
typedef int32_t (*TAcaoExame)(void *Contexto, VKHandle Janela, int32_t Acao);

/* Map module, optional entry `DefineAcaoExame`: the host calls it before
 * ProcessaMapa with the callback for the exam it opens, and with nulls once
 * ProcessaMapa has returned. A window opened with a callback offers the
 * actions; without one (an exam not yet saved, a host that never calls the
 * entry) it offers none. Hosts and modules without it lose nothing. */
typedef void (*TDefineAcaoExame)(TAcaoExame Acao, void *Contexto);

/* Optional: the contract version the module speaks. */
typedef int32_t (*TVKVersaoContrato)(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#ifdef __cplusplus
#define VK_TAMANHO_FIXO(tipo, bytes) \
    static_assert(sizeof(tipo) == (bytes), #tipo " has the wrong size")
#else
#define VK_TAMANHO_FIXO(tipo, bytes) \
    _Static_assert(sizeof(tipo) == (bytes), #tipo " has the wrong size")
#endif
VK_TAMANHO_FIXO(TMatrizAngAnel, 48960);
VK_TAMANHO_FIXO(TMatrizAng, 1440);
VK_TAMANHO_FIXO(TPupila, 16);
VK_TAMANHO_FIXO(TParamMapa, 24);
VK_TAMANHO_FIXO(TResultadoVisualizar, 72);

/* Exports are declared with this in the module sources. */
#if defined(__GNUC__)
#define VK_EXPORTA __attribute__((visibility("default")))
#else
#define VK_EXPORTA
#endif

#endif /* VKMODULO_H */
