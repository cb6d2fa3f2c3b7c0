#pragma once

// The test kit of the CT-e chain: reference documents of each kind and layout, and the writer's
// run over a model as the tests read it. The readers of written XML (FilhosDe, TextoDe,
// ContarElementos, AlertasIguais) are the NF-e kit's.

#include "documents/cte/model/CTeClasses.h"
#include "documents/cte/xml/writer/CTeXmlWriter.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace fiscte {

// CT-e 4.00 of a road carrier of SP (CRT 3, normal regime), homologation, issued on 10/12/2024
// 10:00 from São Paulo to Campinas: sender taker (toma3), sender, addressee, a service value of
// 1500.00 with two components, ICMS 00 at 12 %, a cargo of 1250 kg carried under one NF-e, the
// road modal (RNTRC, and the delivery date 2.00 asks for), the technical responsible. The shape the
// transport subsystem issues.
void PrepararCTeRodoviario400(TCTe &cte);
// The same document in layout 3.00, and in layout 2.00 (forPag, a referenced CT-e).
void PrepararCTe300(TCTe &cte);
void PrepararCTe200(TCTe &cte);
// CT-e OS 4.00 (model 67): passenger service (its description, the charter's TAF) with its
// taker and a route through two states.
void PrepararCTeOS(TCTe &cte);
// GTV-e 4.00 (model 64): sender, addressee, departure and arrival, a third-party taker.
void PrepararGTVe(TCTe &cte);
// Simplified CT-e 4.00 (tpCTe "5"): taker, start and end states, its cargo, one delivery leg of
// 300.00 with one NF-e, the road modal and the total.
void PrepararCTeSimp(TCTe &cte);

// Documents filling the groups the references leave out, each written without alerts:
// the substitute road CT-e 4.00 with cargo units, earlier documents (paper and electronic, and
// electronic alone), a new vehicle, substitution, the global CT-e and a linked multimodal service;
void PrepararCTeGruposNormais(TCTe &cte);
// the batch road CT-e 3.00 as a substitute whose taker had a paper invoice, with cargo units;
void PrepararCTe300Substituto(TCTe &cte);
// the taxed CT-e OS (ICMS20) with referenced documents (a BP-e and a paper one), insurance, a
// substitution and a GTV-e with its component;
void PrepararCTeOSGrupos(TCTe &cte);
// the taxed substitute simplified CT-e with cargo units on its NF-e.
void PrepararCTeSimpSubstituto(TCTe &cte);

// Every reference document, named, each made by its function.
struct TReferenciaCTe
{
    const char *nome;
    void (*preparar)(TCTe &);
};
inline constexpr TReferenciaCTe kReferenciasCTe[] = {
    {"CTeRodoviario400", PrepararCTeRodoviario400},
    {"CTe300", PrepararCTe300},
    {"CTe200", PrepararCTe200},
    {"CTeOS", PrepararCTeOS},
    {"GTVe", PrepararGTVe},
    {"CTeSimp", PrepararCTeSimp},
};

// Variants of the tax and modal groups, applied over a reference document: each fills the groups
// it names so that the writer writes them whole; `modelo` is the ide mod the variant is meant for
// (0: any).
struct TVarianteCTe
{
    const char *nome;
    void (*aplicar)(TCTe &);
    int modelo;
};
extern const TVarianteCTe kVariantesCTe[];
extern const int kQuantidadeVariantesCTe;
// Applies the variant of that name (none when no variant has it).
void AplicarVarianteCTe(TCTe &cte, const char *nome);

struct TEscritaCTe
{
    QString xml;
    QStringList alertas;
};

// The modal child of a written document's infModal as a document of its own (in the CT-e
// namespace), and the file name of its modal schema ("cteModalRodoviario_v4.00.xsd" ...); both
// empty when infModal has no child.
struct TParteModal
{
    QString parte;
    QString schema;
};
TParteModal ParteModalCTe(const QString &xml);

// Writes the model (options adjusted by the caller) and returns the text and the alerts.
TEscritaCTe EscreverCTe(TCTe &cte, const std::function<void(TCTeXmlWriter &)> &ajustar = {});

// The document written and signed in place with the test PKI, as the program signs it (the
// root named after the written kind, the signed element infCte).
QString EscreverCTeAssinado(TCTe &cte);

} // namespace fiscte
