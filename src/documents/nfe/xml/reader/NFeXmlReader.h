#pragma once

// TNFeXmlReader: the XML of one NF-e or NFC-e read into its model TNFe, the inverse of
// TNFeXmlWriter. Reads the bare NFe element or the authorised document (nfeProc, or the older
// procNFe) with its protocol. Checks nothing the writer alerts on: only the structure of the
// document and the strict codes stop a read. Absent tags of a present group clear their field;
// a group that is absent touches nothing. Lists named so are cleared before their group is read;
// the others are appended to, so a second read into the same model doubles them.

#include "documents/core/FisXmlReader.h"
#include "documents/core/nfe_model/FisNFeClasses.h"

struct TTagsContribuicaoLeitura;

class TNFeXmlReader : public TFisXmlReader
{
public:
    explicit TNFeXmlReader(TNFe *nfe = nullptr) : NFe(nfe) {}

    bool LerXml() override;

    TNFe *NFe; // not owned

private:
    using TNo = const TFisXmlNode *;

    bool Desde(double versao) const;
    Currency LerValor(TNo pai, const char *tag);
    // A tolerant code: the text converted by its list, the first code's value when unknown.
    template <typename E>
    E LerCodigo(TNo pai, const char *tag, E (*conversor)(bool &, const QString &))
    {
        bool ok = false;
        return conversor(ok, LerTexto(pai, tag));
    }
    // The first day of the month of an assessment period ("2026-03").
    QDateTime LerCompetencia(TNo pai, const char *tag);

    void LerProtNFe(TNo protNFe);
    void LerInfNFeSupl(TNo supl);
    void LerInfPAA(TNo paa);

    // Identification and parties.
    void LerIde(TNo ide);
    QDateTime LerHoraSaida(TNo ide);
    void LerNFref(TNo ref);
    void LerGCompraGov(TNo g);
    void LerGPagAntecipado(TNo g);
    void LerEmit(TNo emit);
    template <typename TEnder> void LerEndereco(TNo ender, TEnder &e);
    void LerAvulsa(TNo avulsa);
    void LerDest(TNo dest);
    template <typename TLocal> void LerLocal(TNo no, TLocal &local);
    void LerAutXML(TNo aut);

    // Items and products.
    void LerDet(TNo det);
    void LerProd(TNo prod, TProd &p);
    void LerDI(TNo di, TProd &p);
    void LerVeicProd(TNo veic, TveicProd &v);
    void LerComb(TNo comb, TComb &c);
    void LerObservacaoItem(TNo obs, TobsItem &o);

    // Item taxes.
    void LerImposto(TNo imposto, TImposto &i);
    void LerICMS(TNo icms, fisnfe::TICMS &c);
    void LerGrupoICMS(TNo g, fisnfe::TICMS &c);
    void LerIPI(TNo ipi, fisnfe::TIPI &ipiModelo);
    template <typename TGrupo, typename TCST>
    void LerContribuicao(TNo no, TGrupo &c, const TTagsContribuicaoLeitura &t,
                         Currency TGrupo::*aliquota, Currency TGrupo::*valor,
                         TCST (*conversor)(bool &, const QString &));
    void LerISSQN(TNo issqn, TISSQN &i);
    void LerIS(TNo is, TgIS &i);
    void LerIBSCBS(TNo g, TIBSCBS &t);
    void LerGIBSCBS(TNo g, TgIBSCBS &t);
    void LerGIBSCBSMono(TNo g, TgIBSCBSMono &t);
    void LerGCredPresOper(TNo g, TgCredPresOper &t);

    // Totals, transport, billing and payment, closing groups.
    void LerTotal(TNo total);
    void LerIBSCBSTot(TNo g, TIBSCBSTot &t);
    void LerTransp(TNo transp);
    void LerCobrEPag(TNo infNFe);
    void LerPagamento(TNo pag);
    void LerInfIntermed(TNo g);
    void LerInfAdic(TNo g);
    template <typename TLista> void LerObservacoes(TNo infAdic, const char *tag, TLista &lista);
    void LerExporta(TNo g);
    void LerCompra(TNo g);
    void LerCana(TNo g);
    void LerInfRespTec(TNo g);
    void LerAgropecuario(TNo g);
};
