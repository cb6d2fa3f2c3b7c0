/*
 * Checks the event model in memory: the lookups from an event type to its code, description and
 * issuing body, the reading of a code back into a type, and the initial state and lifetime of the
 * detail objects. The table-driven tests build a new TInfEvento for each row, so no row depends on
 * the one before. The totals 57 and 525 are fixed expectations, so a change to the description
 * table or to the default correction text has to be matched here.
 */
#include "documents/core/nfe_model/EventoNFe.h"

#include <gtest/gtest.h>

using namespace EventoNFe;

namespace {

struct CasoTipo
{
    TTipoEventoDFe tipo;
    const char *codigo;
    // Null marks a type that has a code but no description; QString compares null and empty as
    // equal, so either result passes.
    QString descricao;
};

// A description does not identify a type: 610611 and 310611 share one text, and so do 110140 and
// 110113. Only the code tells them apart.
TEST(EventoNFeTipo, DescricaoECodigoDoTipo)
{
    const CasoTipo casos[] = {
        {TTipoEventoDFe::tevCCe, "110110", QStringLiteral("Carta de Correcao")},
        {TTipoEventoDFe::tevEPECNFe, "110140", QStringLiteral("EPEC")},
        {TTipoEventoDFe::tevEPEC, "110113", QStringLiteral("EPEC")},
        {TTipoEventoDFe::tevMDFeCancelado, "610611", QStringLiteral("MDF-e Cancelado")},
        {TTipoEventoDFe::tevMDFeCancelado2, "310611", QStringLiteral("MDF-e Cancelado")},
        {TTipoEventoDFe::tevCancelamentoPorSubstituicao, "110112",
         QStringLiteral("Cancelamento por substituicao")},
        {TTipoEventoDFe::tevCancConcFinanceira, "110751",
         QStringLiteral("Cancelamento Conciliação Financeira")},
        {TTipoEventoDFe::tevSolicApropCredBensServicos, "211150",
         QStringLiteral("Solicitação de Apropriação de Crédito para bens e serviços que dependem "
                        "de atividade do adquirente")},
        {TTipoEventoDFe::tevMDFeAutorizadoComCTe, "610614", QString()},
        {TTipoEventoDFe::tevVinculoPagamento, "110300", QString()},
        {TTipoEventoDFe::tevNaoMapeado, "-99999", QString()},
    };
    for (const auto &caso : casos) {
        TInfEvento inf;
        inf.tpEvento = caso.tipo;
        EXPECT_EQ(inf.GetDescEvento(), caso.descricao) << caso.codigo;
        EXPECT_EQ(inf.GetTipoEvento(), QLatin1String(caso.codigo));
    }
}

TEST(EventoNFeTipo, DescricoesPreenchidasSaoCinquentaESete)
{
    int preenchidas = 0;
    // The cast needs the enumerators to run from 0 without gaps up to NumTiposEventoDFe. Each type
    // with a text adds 1, so giving a description to one more type makes the total 58.
    for (int i = 0; i < NumTiposEventoDFe; ++i)
        preenchidas += DescricaoTipoEvento(TTipoEventoDFe(i)).isEmpty() ? 0 : 1;
    EXPECT_EQ(preenchidas, 57);
}

// A non-zero cOrgao wins over the key. With 0 the getter takes the first two characters of the
// key: 3526... gives 35, while a key prefixed with NFe starts with letters and gives 0, and a lone
// 3 is too short and also gives 0.
TEST(EventoNFeTipo, OrgaoDoCabecalho)
{
    const struct
    {
        int cOrgao;
        const char *chave;
        int esperado;
    } casos[] = {
        {0, "35260312345678000199550010000000011000000017", 35},
        {91, "35260312345678000199550010000000011000000017", 91},
        {0, "NFe35260312345678000199550010000000011000000017", 0},
        {0, "", 0},
        {0, "3", 0},
    };
    for (const auto &caso : casos) {
        TInfEvento inf;
        inf.cOrgao = caso.cOrgao;
        inf.chNFe = QLatin1String(caso.chave);
        EXPECT_EQ(inf.GetcOrgao(), caso.esperado) << caso.chave;
        // The getter only derives the value; it must not write 35 back into a header that held 0.
        EXPECT_EQ(inf.cOrgao, caso.cOrgao);
    }
}

// Having a code does not make a type readable: tevVinculoPagamento yields 110300 in the first
// test, yet reading 110300 here reports failure and tevNaoMapeado.
TEST(EventoNFeTipo, LeituraDoCodigoNFe)
{
    const struct
    {
        const char *codigo;
        TTipoEventoDFe tipo;
        bool ok;
    } casos[] = {
        {"110300", TTipoEventoDFe::tevNaoMapeado, false},
        {"110112", TTipoEventoDFe::tevCancelamentoPorSubstituicao, true},
        {"110180", TTipoEventoDFe::tevComprEntrega, true},
        {"610614", TTipoEventoDFe::tevMDFeAutorizadoComCTe, true},
    };
    for (const auto &caso : casos) {
        // Starts as the opposite of the expected flag, so the row passes only if the function
        // really writes ok, on success as well as on failure.
        bool ok = !caso.ok;
        EXPECT_EQ(ConverteStrParaTpEventoNFe(ok, QLatin1String(caso.codigo)), caso.tipo)
            << caso.codigo;
        EXPECT_EQ(ok, caso.ok) << caso.codigo;
    }
    TInfEvento inf;
    bool ok = false;
    // 610614 is recognised on reading even though its type has no description, so an empty
    // description is no sign of an unknown type.
    inf.tpEvento = ConverteStrParaTpEventoNFe(ok, QStringLiteral("610614"));
    EXPECT_TRUE(inf.GetDescEvento().isEmpty());
}

TEST(EventoNFeModelo, CondicaoDeUso)
{
    TDetEvento det;
    EXPECT_TRUE(det.xCondUso().isEmpty());
    // Passing an empty text to the setter stores the standard condition of use; a new detail stays
    // empty until the setter is called, and a non-empty text is kept as given.
    det.SetxCondUso(QString());
    EXPECT_EQ(det.xCondUso().size(), 525);
    EXPECT_TRUE(det.xCondUso().startsWith(
        QStringLiteral("A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o")));
    EXPECT_TRUE(det.xCondUso().endsWith(QStringLiteral("III - a data de emissao ou de saida.")));
    det.SetxCondUso(QStringLiteral("Outra condicao"));
    EXPECT_EQ(det.xCondUso(), QStringLiteral("Outra condicao"));
}

TEST(EventoNFeModelo, DetalheNovoVazio)
{
    TDetEvento det;
    EXPECT_TRUE(det.descEvento.isEmpty());
    EXPECT_TRUE(det.xCorrecao.isEmpty());
    EXPECT_TRUE(det.nProt.isEmpty());
    // Reading through dest and the collections also shows that the constructor creates these
    // parts, so callers need not allocate them.
    EXPECT_TRUE(det.dest->CNPJCPF.isEmpty());
    EXPECT_EQ(det.dhEmi, DataHoraNaoInformada());
    // No count can be negative, so a sum of 0 means that each of the listed collections is empty.
    EXPECT_EQ(det.itemPedido->Count() + det.autXML->Count() + det.detPag->Count() +
                  det.gCredPres->Count() + det.gConsumo->Count() + det.gPerecimento->Count() +
                  det.gImobilizacao->Count() + det.gConsumoComb->Count() + det.gCredito->Count() +
                  det.gConsumoZFM->Count() + det.gPerecimentoForn->Count() +
                  det.gItemNaoFornecido->Count(),
              0);
}

// Run under the AddressSanitizer build, this shows that freeing a batch frees every part once.
TEST(EventoNFeModelo, LoteCheioLiberado)
{
    auto lote = std::make_unique<TInfEventoCollection>();
    for (int i = 0; i < 3; ++i) {
        // New adds the element to the collection and returns a plain pointer to it. The collection
        // stays the owner, so nothing here deletes an item.
        auto *item = lote->New();
        item->InfEvento->tpEvento = TTipoEventoDFe::tevDestItemConsPessoal;
        auto &det = *item->InfEvento->detEvento;
        det.gConsumo->New()->DFeReferenciado->chaveAcesso = QStringLiteral("35");
        det.gCredPres->New()->gCBSCredPres->vCredPres = 1.5;
        det.gPerecimentoForn->New()->gControleEstoque->vCBS = 2;
        det.itemPedido->New()->numItem = 1;
        det.detPag->New()->xPag = QStringLiteral("Pix");
        item->signature->URI = QStringLiteral("#ID");
        item->RetInfEvento->chNFePend->New()->chNFePend = QStringLiteral("35");
    }
    EXPECT_EQ(lote->Count(), 3);
    // New does not number its elements: nItem stays 0 until the caller sets it.
    EXPECT_EQ(lote->Items(2)->InfEvento->detEvento->gConsumo->Items(0)->nItem, 0);
    // Three items have the indexes 0 to 2, so 3 is the first one out of range and must throw.
    EXPECT_THROW(lote->Items(3), EFisException);
    // Destroys the whole tree inside the test body, while item and det are already out of scope.
    lote.reset();
}

} // namespace
