#pragma once

// Reading the IBS/CBS value tree (gIBSCBS, FisDFeGrupos.h), shared by the NF-e and CT-e readers.
// Each reader passes how it takes a text and a number from the first child of a name, so the
// values come back as that reader has always read them.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisDFeGrupos.h"
#include "documents/core/FisXmlReader.h"

namespace leituradfe {

// gDif, gDevTrib and gRed of one sphere (gIBSUF, gIBSMun, gCBS).
template <class TEsfera, class TNumero>
void LerDifDevRed(const TFisXmlNode *esfera, TEsfera &t, TNumero numero)
{
    if (const TFisXmlNode *d = TFisXmlReader::Filho(esfera, "gDif")) {
        t.gDif.pDif = numero(d, "pDif");
        t.gDif.vDif = numero(d, "vDif");
    }
    if (const TFisXmlNode *d = TFisXmlReader::Filho(esfera, "gDevTrib")) {
        t.gDevTrib.pDevTrib = numero(d, "pDevTrib");
        t.gDevTrib.vDevTrib = numero(d, "vDevTrib");
    }
    if (const TFisXmlNode *r = TFisXmlReader::Filho(esfera, "gRed")) {
        t.gRed.pRedAliq = numero(r, "pRedAliq");
        t.gRed.pAliqEfet = numero(r, "pAliqEfet");
    }
}

// The gIBSCBS group: base, the three spheres with the CBS's gALCZFMCBS, gTribRegular and
// gTribCompraGov. A null group leaves the values as they are.
template <class TTexto, class TNumero>
void LerGIBSCBS(const TFisXmlNode *g, TgIBSCBS &t, TTexto texto, TNumero numero)
{
    using R = TFisXmlReader;
    if (!g)
        return;
    t.vBC = numero(g, "vBC");
    if (const TFisXmlNode *uf = R::Filho(g, "gIBSUF")) {
        t.gIBSUF.pIBSUF = numero(uf, "pIBSUF");
        LerDifDevRed(uf, t.gIBSUF, numero);
        t.gIBSUF.vIBSUF = numero(uf, "vIBSUF");
    }
    if (const TFisXmlNode *mun = R::Filho(g, "gIBSMun")) {
        t.gIBSMun.pIBSMun = numero(mun, "pIBSMun");
        LerDifDevRed(mun, t.gIBSMun, numero);
        t.gIBSMun.vIBSMun = numero(mun, "vIBSMun");
    }
    t.vIBS = numero(g, "vIBS");
    if (const TFisXmlNode *cbs = R::Filho(g, "gCBS")) {
        t.gCBS.pCBS = numero(cbs, "pCBS");
        LerDifDevRed(cbs, t.gCBS, numero);
        if (const TFisXmlNode *z = R::Filho(cbs, "gALCZFMCBS")) {
            TgALCZFMCBS &a = t.gCBS.gALCZFMCBS;
            a.tpALCZFMCBS = StrToTpALCZFMCBS(texto(z, "tpALCZFMCBS"));
            a.nProcSuframa = texto(z, "nProcSuframa");
            a.pAliqEfetRegCBS = numero(z, "pAliqEfetRegCBS");
            a.vTribRegCBS = numero(z, "vTribRegCBS");
        }
        t.gCBS.vCBS = numero(cbs, "vCBS");
    }
    if (const TFisXmlNode *r = R::Filho(g, "gTribRegular")) {
        TgTribRegular &x = t.gTribRegular;
        x.CSTReg = StrToCSTIBSCBS(texto(r, "CSTReg"));
        x.cClassTribReg = texto(r, "cClassTribReg");
        x.pAliqEfetRegIBSUF = numero(r, "pAliqEfetRegIBSUF");
        x.vTribRegIBSUF = numero(r, "vTribRegIBSUF");
        x.pAliqEfetRegIBSMun = numero(r, "pAliqEfetRegIBSMun");
        x.vTribRegIBSMun = numero(r, "vTribRegIBSMun");
        x.pAliqEfetRegCBS = numero(r, "pAliqEfetRegCBS");
        x.vTribRegCBS = numero(r, "vTribRegCBS");
    }
    if (const TFisXmlNode *c = R::Filho(g, "gTribCompraGov")) {
        TgTribCompraGov &x = t.gTribCompraGov;
        x.pAliqIBSUF = numero(c, "pAliqIBSUF");
        x.vTribIBSUF = numero(c, "vTribIBSUF");
        x.pAliqIBSMun = numero(c, "pAliqIBSMun");
        x.vTribIBSMun = numero(c, "vTribIBSMun");
        x.pAliqCBS = numero(c, "pAliqCBS");
        x.vTribCBS = numero(c, "vTribCBS");
    }
}

} // namespace leituradfe
