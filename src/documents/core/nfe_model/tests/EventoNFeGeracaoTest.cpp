/*
 * Pins the exact text and the alerts that TEventoNFe produces for events and batches, without
 * signing or sending anything. The tests fill a batch through PreencherCabecalho or
 * PreencherEventoCompleto, override the fields under test, call GerarXml and then look at XML and
 * ListaDeAlertas. A value with a problem is reported as an alert while the text is still written,
 * so many tests check both. Alerts are compared as whole lists, which makes their wording, number
 * and order part of the contract. The writer keeps its events and options between runs, so where
 * one object is written several times the order of the steps matters.
 */
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/core/nfe_model/EventoNFe.h"
#include "documents/core/nfe_model/tests/EventoNFeTeste.h"
#include "testsupport/TestPki.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace EventoNFe;
using TT = TTipoEventoDFe;

namespace {

// Builds an alert as the writer words it. An empty description leaves the brackets empty: "HP13",
// "dhEvento", "" and "Nenhum valor informado" give "TAG: ID:HP13/dhEvento() - Nenhum valor
// informado.". The four arguments are put in with one call of arg, so a percent sign inside a
// message is not taken for a placeholder.
QString Alerta(const QString &id, const QString &tag, const QString &descricao,
               const QString &mensagem)
{
    return QStringLiteral("TAG: ID:%1/%2(%3) - %4.").arg(id, tag, descricao, mensagem);
}

// Returns the text from the first opening detEvento to the last closing one, so it suits batches
// of a single event. Without a match the result is empty, which is what the rows for types without
// a layout expect.
QString Detalhe(const QString &xml)
{
    static const QRegularExpression det(QStringLiteral("<detEvento .*</detEvento>"));
    return det.match(xml).captured(0);
}

// The test key with a wrong check digit.
QString ChaveComDigitoErrado()
{
    const QString chave = ChaveTeste();
    // Keeps the first 43 characters and moves the last digit on by one. The modulo turns 9 into 0,
    // so the key keeps its length of 44 and its last digit is always different from the right one.
    return chave.left(43) + QString::number((chave.right(1).toInt() + 1) % 10);
}

// The text of the row with the test keys in place of %CHAVE%, %CHAVE65% and %CHAVEREF%.
QString ComChaves(QString texto)
{
    // The closing percent sign keeps %CHAVE% from matching inside %CHAVE65% or %CHAVEREF%, so the
    // order of the replacements does not matter. The text is taken by value; the row of the table
    // stays as it was.
    return texto.replace(QStringLiteral("%CHAVE65%"), ChaveTeste(65))
        .replace(QStringLiteral("%CHAVEREF%"), ChaveTeste(55, 2))
        .replace(QStringLiteral("%CHAVE%"), ChaveTeste());
}

// Compares a complete batch character by character, so any change of order, spacing or attributes
// in the envelope shows up here first.
TEST(EventoNFeGerarXml, LoteComCartaDeCorrecao)
{
    TEventoNFe w;
    w.idLote = 42;
    w.Versao = QStringLiteral("1.00");
    TInfEvento &inf = *w.Evento->New()->InfEvento;
    PreencherCabecalho(inf, TT::tevCCe);
    // Covers two conversions at once: the accents are dropped and the line break, a pair of
    // characters, becomes a single semicolon, giving "endereco;do destinatario".
    inf.detEvento->xCorrecao = QStringLiteral("Corrigir o endereço\r\ndo destinatário");
    // An empty condition of use does not lead to an empty element: the standard text is expected
    // in xCondUso below.
    inf.detEvento->SetxCondUso(QString());
    ASSERT_TRUE(w.GerarXml());

    const QString chave = ChaveTeste();
    const QString id = QStringLiteral("ID110110") + chave + QStringLiteral("01");
    // 2 characters of "ID", 6 of the event type, 44 of the key and 2 of the sequence.
    EXPECT_EQ(id.size(), 54);
    // GerarXml also stores the identifier it wrote in the event, where later steps can read it.
    EXPECT_EQ(inf.Id, id);
    // The namespace is declared on envEvento and again on evento, so that an event taken out of
    // the batch is still complete. The number of the body, 35, is followed by the environment and
    // the author, and the document is written without punctuation.
    EXPECT_EQ(w.XML,
              QStringLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                             "versao=\"1.00\"><idLote>42</idLote>"
                             "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                             "<infEvento Id=\"%1\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
                             "<CNPJ>12345678000195</CNPJ><chNFe>%2</chNFe>"
                             "<dhEvento>2025-03-10T14:30:00-03:00</dhEvento>"
                             "<tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento>"
                             "<verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                             "<descEvento>Carta de Correcao</descEvento>"
                             "<xCorrecao>Corrigir o endereco;do destinatario</xCorrecao>"
                             "<xCondUso>%3</xCondUso></detEvento></infEvento></evento>"
                             "</envEvento>")
                  .arg(id, chave, TextoCondicaoUsoPadrao));
    EXPECT_EQ(w.ListaDeAlertas(), QStringList());

    // A second run starts afresh: the same text, no alert left over.
    ASSERT_TRUE(w.GerarXml());
    // Text added to that of the first run would give 2.
    EXPECT_EQ(w.XML.count(QStringLiteral("<evento ")), 1);
}

// One row per event type: the detEvento written (empty: none) by a complete event, without alerts.
struct TCasoDetalhe
{
    TT tipo;
    // Text from the opening to the closing detEvento tag, with the placeholders that ComChaves
    // fills in.
    QString detalhe;
};

// Writes one event of each type in the table and compares its detail as a whole. The inputs come
// from PreencherEventoCompleto, so a change to those values has to be carried over to the rows
// here.
TEST(EventoNFeGerarXml, DetalhePorTipo)
{
    // Leaves descEvento open: each row goes on with the description and closes the element itself.
    const QString ab = QStringLiteral("<detEvento versao=\"1.00\"><descEvento>");
    // The author group shared by many types. Some events, such as the failed delivery and the
    // generic cancellation, write no tpAutor; their rows spell the fields out instead.
    const QString autor = QStringLiteral("<cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor>"
                                         "<verAplic>Orvalek 1.0</verAplic>");
    const QString just = QStringLiteral("<xJust>Pedido digitado em duplicidade</xJust>");
    const QString prot = QStringLiteral("<nProt>135250000000001</nProt>");
    const QString protEvento = QStringLiteral("<nProtEvento>135250000000002</nProtEvento>");
    const QString hash = QStringLiteral("YWJjZGVmZ2hpamtsbW5vcHFyc3Q=");
    const QString fim = QStringLiteral("</detEvento>");
    // The quantities have two decimals here, while those inside gControleEstoque have four.
    const QString itensPedido =
        QStringLiteral("<itemPedido numItem=\"1\"><qtdeItem>2.50</qtdeItem></itemPedido>"
                       "<itemPedido numItem=\"3\"><qtdeItem>10.00</qtdeItem></itemPedido>");
    // The rows also fix the number formats: amounts with two decimals (1250.50), coordinates with
    // six (-23.550520), the attempt number with three digits (002). Descriptions are pinned as the
    // writer gives them, some without accents (Carta de Correcao) and some with them (Conciliação
    // Financeira), so they must not be made uniform. Optional fields left out by the second
    // detPag, such as indPag and the card data, leave no empty element behind.
    const TCasoDetalhe casos[] = {
        {TT::tevCCe, ab +
                         "Carta de Correcao</descEvento><xCorrecao>Numero do pedido;do cliente: "
                         "4521</xCorrecao><xCondUso>" +
                         TextoCondicaoUsoPadrao + "</xCondUso>" + fim},
        {TT::tevCancelamento, ab + "Cancelamento</descEvento>" + prot + just + fim},
        {TT::tevManifDestConfirmacao, ab + "Confirmacao da Operacao</descEvento>" + fim},
        {TT::tevManifDestCiencia, ab + "Ciencia da Operacao</descEvento>" + fim},
        {TT::tevManifDestDesconhecimento,
         ab + "Desconhecimento da Operacao</descEvento>" + just + fim},
        {TT::tevManifDestOperNaoRealizada, ab + "Operacao nao Realizada</descEvento>" + just + fim},
        {TT::tevEPECNFe,
         ab + "EPEC</descEvento>" + autor +
             "<dhEmi>2025-03-10T14:30:00-03:00</dhEmi><tpNF>1</tpNF><IE>111111111119</IE>"
             "<dest><UF>SP</UF><CNPJ>11222333000181</CNPJ><IE>222222222226</IE>"
             "<vNF>1250.50</vNF><vICMS>225.09</vICMS><vST>0.00</vST></dest>" +
             fim},
        {TT::tevPedProrrog1, ab + "Pedido de Prorrogacao</descEvento>" + prot + itensPedido + fim},
        {TT::tevPedProrrog2, ab + "Pedido de Prorrogacao</descEvento>" + prot + itensPedido + fim},
        {TT::tevCanPedProrrog1, ab +
                                    "Cancelamento de Pedido de Prorrogacao</descEvento>"
                                    "<idPedidoCancelado>ID111500%CHAVE%01</idPedidoCancelado>" +
                                    prot + fim},
        {TT::tevCanPedProrrog2, ab +
                                    "Cancelamento de Pedido de Prorrogacao</descEvento>"
                                    "<idPedidoCancelado>ID111501%CHAVE%01</idPedidoCancelado>" +
                                    prot + fim},
        {TT::tevCancelamentoPorSubstituicao, ab + "Cancelamento por substituicao</descEvento>" +
                                                 autor + prot + just +
                                                 "<chNFeRef>%CHAVEREF%</chNFeRef>" + fim},
        {TT::tevComprEntregaNFe,
         ab + "Comprovante de Entrega da NF-e</descEvento>" + autor +
             "<dhEntrega>2025-03-10T14:30:00-03:00</dhEntrega><nDoc>12345678909</nDoc>"
             "<xNome>Maria da Conceicao</xNome><latGPS>-23.550520</latGPS>"
             "<longGPS>-46.633308</longGPS><hashComprovante>" +
             hash +
             "</hashComprovante><dhHashComprovante>2025-03-10T14:31:00-03:00"
             "</dhHashComprovante>" +
             fim},
        {TT::tevCancComprEntregaNFe,
         ab + "Cancelamento Comprovante de Entrega da NF-e</descEvento>" + autor + protEvento +
             fim},
        {TT::tevAtorInteressadoNFe,
         ab + "Ator interessado na NF-e</descEvento>" + autor +
             "<autXML><CNPJ>11222333000181</CNPJ></autXML><tpAutorizacao>1</tpAutorizacao>"
             "<xCondUso>O emitente ou destinatário da NF-e, declara que permite o transportador "
             "declarado no campo CNPJ/CPF deste evento a autorizar os transportadores "
             "subcontratados ou redespachados a terem acesso ao download da NF-e</xCondUso>" +
             fim},
        // The attempt carries the time of the state of UF (Amazonas).
        {TT::tevInsucessoEntregaNFe,
         ab +
             "Insucesso na Entrega da NF-e</descEvento><cOrgaoAutor>35</cOrgaoAutor>"
             "<verAplic>Orvalek 1.0</verAplic>"
             "<dhTentativaEntrega>2025-03-10T13:30:00-04:00</dhTentativaEntrega>"
             "<nTentativa>002</nTentativa><tpMotivo>4</tpMotivo>"
             "<xJustMotivo>Estabelecimento fechado no horario</xJustMotivo>"
             "<latGPS>-3.119028</latGPS><longGPS>-60.021731</longGPS><hashTentativaEntrega>" +
             hash +
             "</hashTentativaEntrega><dhHashTentativaEntrega>2025-03-10T13:31:00-04:00"
             "</dhHashTentativaEntrega>" +
             fim},
        {TT::tevCancInsucessoEntregaNFe,
         ab +
             "Cancelamento Insucesso na Entrega da NF-e</descEvento><cOrgaoAutor>35"
             "</cOrgaoAutor><verAplic>Orvalek 1.0</verAplic>" +
             protEvento + fim},
        {TT::tevConcFinanceira,
         ab +
             "ECONF</descEvento><verAplic>Orvalek 1.0</verAplic><detPag><indPag>0</indPag>"
             "<tPag>03</tPag><vPag>1250.50</vPag><dPag>2025-03-10</dPag>"
             "<CNPJPag>11222333000181</CNPJPag><UFPag>SP</UFPag><CNPJIF>12345678000195</CNPJIF>"
             "<tBand>01</tBand><cAut>AUT123</cAut><CNPJReceb>12345678000195</CNPJReceb>"
             "<UFReceb>SP</UFReceb></detPag><detPag><tPag>01</tPag><xPag>Especie</xPag>"
             "<vPag>10.00</vPag><dPag>2025-03-10</dPag></detPag>" +
             fim},
        {TT::tevCancConcFinanceira, ab +
                                        "Cancelamento Conciliação Financeira</descEvento>"
                                        "<verAplic>Orvalek 1.0</verAplic>" +
                                        protEvento + fim},
        {TT::tevCancGenerico, ab +
                                  "Cancelamento de Evento</descEvento><cOrgaoAutor>35"
                                  "</cOrgaoAutor><verAplic>Orvalek 1.0</verAplic>"
                                  "<tpEventoAut>110750</tpEventoAut>" +
                                  protEvento + fim},
        {TT::tevAtualizacaoDataPrevisaoEntrega,
         ab + "Atualização da Data de Previsão de Entrega</descEvento>" + autor +
             "<dPrevEntrega>2025-03-20</dPrevEntrega>" + fim},
        {TT::tevPagIntegLibCredPresAdq,
         ab +
             "Informação de efetivo pagamento integral para liberar crédito presumido do "
             "adquirente</descEvento>" +
             autor + "<indQuitacao>1</indQuitacao>" + fim},
        {TT::tevImporALCZFM, ab + "Importação em ALC/ZFM não convertida em isenção</descEvento>" +
                                 autor +
                                 "<gConsumo nItem=\"1\"><vIBS>10.50</vIBS><vCBS>20.25</vCBS>"
                                 "<gControleEstoque><qtde>3.0000</qtde><unidade>UN</unidade>"
                                 "</gControleEstoque></gConsumo>" +
                                 fim},
        {TT::tevPerecPerdaRouboFurtoTranspContratFornec,
         ab +
             "Perecimento, perda, roubo ou furto durante o transporte contratado pelo "
             "fornecedor</descEvento>" +
             autor +
             "<gPerecimento nItem=\"2\"><vIBS>1.00</vIBS><vCBS>2.00</vCBS><gControleEstoque>"
             "<qPerecimento>1.5000</qPerecimento><uPerecimento>KG</uPerecimento>"
             "<vIBS>0.50</vIBS><vCBS>0.75</vCBS></gControleEstoque></gPerecimento>" +
             fim},
        {TT::tevFornecNaoRealizPagAntec,
         ab + "Fornecimento não realizado com pagamento antecipado</descEvento>" + autor +
             "<gItemNaoFornecido nItem=\"1\"><vIBS>4.00</vIBS><vCBS>8.00</vCBS>"
             "<gControleEstoque><qNaoFornecida>6.0000</qNaoFornecida>"
             "<uNaoFornecida>CX</uNaoFornecida></gControleEstoque></gItemNaoFornecido>" +
             fim},
        // Credit groups at zero are required: written as 0.00.
        {TT::tevSolicApropCredPres,
         ab + "Solicitação de Apropriação de crédito presumido</descEvento>" + autor +
             "<gCredPresOper nItem=\"1\"><vBCCredPres>100.00</vBCCredPres>"
             "<cCredPres>01</cCredPres><gIBSCredPres><pCredPres>1.50</pCredPres>"
             "<vCredPres>1.50</vCredPres></gIBSCredPres><gCBSCredPres><pCredPres>0.00"
             "</pCredPres><vCredPres>0.00</vCredPres></gCBSCredPres></gCredPresOper>"
             "<gCredPresOper nItem=\"2\"><vBCCredPres>0.00</vBCCredPres>"
             "<cCredPres>01</cCredPres><gIBSCredPres><pCredPres>0.00</pCredPres>"
             "<vCredPres>0.00</vCredPres></gIBSCredPres><gCBSCredPres><pCredPres>0.00"
             "</pCredPres><vCredPres>0.00</vCredPres></gCBSCredPres></gCredPresOper>" +
             fim},
        {TT::tevDestItemConsPessoal,
         ab + "Destinação de item para consumo pessoal</descEvento>" + autor +
             "<gConsumo nItem=\"1\"><vIBS>3.00</vIBS><vCBS>4.00</vCBS><gControleEstoque>"
             "<qConsumo>1.0000</qConsumo><uConsumo>UN</uConsumo></gControleEstoque>"
             "<DFeReferenciado><chaveAcesso>%CHAVEREF%</chaveAcesso><nItem>7</nItem>"
             "</DFeReferenciado></gConsumo>" +
             fim},
        {TT::tevPerecPerdaRouboFurtoTranspContratAqu,
         ab +
             "Perecimento, perda, roubo ou furto durante o transporte contratado pelo "
             "adquirente</descEvento>" +
             autor +
             "<gPerecimento nItem=\"1\"><vIBS>5.00</vIBS><vCBS>6.00</vCBS><gControleEstoque>"
             "<qPerecimento>2.0000</qPerecimento><uPerecimento>UN</uPerecimento>"
             "</gControleEstoque></gPerecimento>" +
             fim},
        {TT::tevAceiteDebitoApuracaoNotaCredito,
         ab + "Aceite de débito na apuração por emissão de nota de crédito</descEvento>" + autor +
             "<indAceitacao>1</indAceitacao>" + fim},
        {TT::tevImobilizacaoItem,
         ab + "Imobilização de Item</descEvento>" + autor +
             "<gImobilizacao nItem=\"4\"><vIBS>7.00</vIBS><vCBS>8.00</vCBS><gControleEstoque>"
             "<qImobilizado>1.0000</qImobilizado><uImobilizado>UN</uImobilizado>"
             "</gControleEstoque></gImobilizacao>" +
             fim},
        {TT::tevSolicApropCredCombustivel,
         ab + "Solicitação de Apropriação de Crédito de Combustível</descEvento>" + autor +
             "<gConsumoComb nItem=\"1\"><vIBS>9.00</vIBS><vCBS>10.00</vCBS><gControleEstoque>"
             "<qComb>50.1250</qComb><uComb>L</uComb></gControleEstoque></gConsumoComb>" +
             fim},
        {TT::tevSolicApropCredBensServicos,
         ab +
             "Solicitação de Apropriação de Crédito para bens e serviços que dependem de "
             "atividade do adquirente</descEvento>" +
             autor +
             "<gCredito nItem=\"1\"><vCredIBS>11.00</vCredIBS><vCredCBS>12.00</vCredCBS>"
             "</gCredito>" +
             fim},
        // The code as text: "1" raises no size alert although the size is 8-8.
        {TT::tevManifPedTransfCredIBSSucessao,
         ab +
             "Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de "
             "Sucessão</descEvento>" +
             autor + "<indAceitacao>1</indAceitacao>" + fim},
        {TT::tevManifPedTransfCredCBSSucessao,
         ab +
             "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de "
             "Sucessão</descEvento>" +
             autor + "<indAceitacao>1</indAceitacao>" + fim},
        // Types without a layout: infEvento ends after verEvento.
        {TT::tevNaoMapeado, QString()},
        {TT::tevRegistroCTe, QString()},
        {TT::tevVinculoPagamento, QString()},
    };
    // Gathers the types of the rows for the check after the loop, which makes a type that has a
    // detail but no row fail.
    QList<TT> cobertos;
    for (const TCasoDetalhe &c : casos) {
        SCOPED_TRACE(ConverteTipoEventoParaCodigo(c.tipo).toStdString());
        cobertos.append(c.tipo);
        // A new writer for each row is needed: an event of the interested party changes the accent
        // option of its writer, and the rows after it would be written differently.
        TEventoNFe w;
        w.Versao = QStringLiteral("1.00");
        PreencherEventoCompleto(*w.Evento->New()->InfEvento, c.tipo);
        w.GerarXml();
        EXPECT_EQ(Detalhe(w.XML), ComChaves(c.detalhe));
        // For a type without a layout the absence of detEvento is not enough; the event must also
        // close right after verEvento. The alerts are not compared for these rows.
        if (c.detalhe.isEmpty()) {
            EXPECT_TRUE(w.XML.contains(QStringLiteral("</verEvento></infEvento></evento>")));
            continue;
        }
        EXPECT_EQ(w.ListaDeAlertas(), QStringList());
    }
    for (TT tipo : TiposComDetalhe())
        EXPECT_TRUE(cobertos.contains(tipo)) << ConverteTipoEventoParaCodigo(tipo).toStdString();
}

// Follows the key, the author and the sequence through three results: the Id stored in the event,
// the elements written and the alerts raised. None of the problems stops the identifier from being
// built.
TEST(EventoNFeGerarXml, IdentificadorChaveEAutor)
{
    const QString chave = ChaveTeste();
    // A key of series 920 whose author field of 14 digits holds a CPF: 12345678909 with three
    // zeros in front.
    const QString chaveCPF = ChaveTeste(55, 1, 920, QStringLiteral("00012345678909"));
    struct TCaso
    {
        // Shown in the trace when a row fails.
        const char *nome;
        TT tipo;
        QString chNFe;
        // As a caller might give it, with or without punctuation. When empty, the author is taken
        // from the key.
        QString cnpj;
        int seq;
        QString id;               // expected InfEvento.Id
        QString trecho;           // expected part of the text
        // The default lets the rows that expect no alert leave the list out.
        QStringList alertas = {}; // expected alerts
    };
    // The sequence in the Id has at least two digits: 1 gives 01, 10 stays 10, and 100 gives 100,
    // which makes the Id 55 characters long. A prefix "NFe" on the key is removed for the Id but
    // stays in chNFe, and there cOrgao comes out as 0. In series 920 the author is written as a
    // CPF without the leading zeros, whether derived or given; the manifestation keeps all 14
    // characters as a CNPJ and gets an alert. The short key raises three alerts, in the order
    // listed.
    const TCaso casos[] = {
        {"cnpj informado", TT::tevCCe, chave, "12.345.678/0001-95", 1, "ID110110" + chave + "01",
         "<CNPJ>12345678000195</CNPJ><chNFe>" + chave + "</chNFe>"},
        {"sequencia 100: 55 caracteres",
         TT::tevCCe,
         chave,
         "12345678000195",
         100,
         "ID110110" + chave + "100",
         "<nSeqEvento>100</nSeqEvento>",
         {Alerta("HP15", "nSeqEvento", "", "Tamanho maior que o máximo permitido [100]")}},
        {"chave com prefixo",
         TT::tevCCe,
         "NFe" + chave,
         "12345678000195",
         10,
         "ID110110" + chave + "10",
         "<cOrgao>0</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ>"
         "<chNFe>NFe" +
             chave + "</chNFe>",
         {Alerta("HP12", "chNFe", "Chave do DFe",
                 "Tamanho maior que o máximo permitido [NFe" + chave + "]")}},
        {"autor da chave", TT::tevCancelamento, chave, "", 1, "ID110111" + chave + "01",
         "<CNPJ>12345678000195</CNPJ>"},
        {"cpf na chave de serie 920", TT::tevCancelamento, chaveCPF, "", 1,
         "ID110111" + chaveCPF + "01", "<CPF>12345678909</CPF>"},
        {"cpf da serie 920 informado com zeros", TT::tevCCe, chaveCPF, "00012345678909", 1,
         "ID110110" + chaveCPF + "01", "<CPF>12345678909</CPF>"},
        {"manifestacao mantem os 14 caracteres",
         TT::tevManifDestCiencia,
         chaveCPF,
         "",
         1,
         "ID210210" + chaveCPF + "01",
         "<CNPJ>00012345678909</CNPJ>",
         {Alerta("HP10", "CNPJ", "CNPJ(MF)", "Conteúdo inválido")}},
        {"cnpj e chave invalidos",
         TT::tevCCe,
         ChaveComDigitoErrado(),
         "11111111111112",
         1,
         "ID110110" + ChaveComDigitoErrado() + "01",
         "<CNPJ>11111111111112</CNPJ>",
         {Alerta("HP10", "CNPJ", "CNPJ(MF)", "Conteúdo inválido"),
          Alerta("HP12", "chNFe", "", "Chave de NF-e inválida")}},
        {"cpf invalido",
         TT::tevCCe,
         chave,
         "123.456.789-00",
         1,
         "ID110110" + chave + "01",
         "<CPF>12345678900</CPF>",
         {Alerta("HP11", "CPF", "CPF", "Conteúdo inválido")}},
        {"chave curta",
         TT::tevCCe,
         chave.left(40),
         "12345678000195",
         1,
         "ID110110" + chave.left(40) + "01",
         "<chNFe>" + chave.left(40) + "</chNFe>",
         {Alerta("HP07", "ID", "", "ID de Evento inválido"),
          Alerta("HP12", "chNFe", "Chave do DFe",
                 "Tamanho menor que o mínimo permitido [" + chave.left(40) + "]"),
          Alerta("HP12", "chNFe", "", "Chave de NF-e inválida")}},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        TEventoNFe w;
        w.Versao = QStringLiteral("1.00");
        TInfEvento &inf = *w.Evento->New()->InfEvento;
        PreencherEventoCompleto(inf, c.tipo);
        // These values replace those of the complete event, so they have to be set after
        // PreencherEventoCompleto and before GerarXml.
        inf.chNFe = c.chNFe;
        inf.CNPJ = c.cnpj;
        inf.nSeqEvento = c.seq;
        if (c.tipo == TT::tevCCe)
            inf.detEvento->xCorrecao = QStringLiteral("Numero do pedido do cliente: 4521");
        w.GerarXml();
        EXPECT_EQ(inf.Id, c.id);
        // The attribute in the text and the field of the object must agree; the line above checks
        // only the field.
        EXPECT_TRUE(w.XML.contains(QStringLiteral("<infEvento Id=\"") + c.id + u'"'));
        EXPECT_TRUE(w.XML.contains(c.trecho)) << w.XML.toStdString();
        EXPECT_EQ(w.ListaDeAlertas(), c.alertas) << w.ListaDeAlertas().join(u'\n').toStdString();
    }
}

// Checks the body and the time offset written for it. The offset depends on the state and also on
// the date, because of summer time.
TEST(EventoNFeGerarXml, DataHoraComOFusoDoEstado)
{
    struct TCaso
    {
        // 0 leaves the body to be derived from the key, which gives 35.
        int cOrgao;
        QDateTime dhEvento;
        // Only a part of the text, so two rows with the same input can look at different elements.
        QString esperado;
        QStringList alertas;
    };
    const QDateTime momento(QDate(2025, 3, 10), QTime(14, 30));
    // The rows for 14:30 describe one instant, 17:30 UTC, in the local time of each state:
    // 14:30-03:00 for 35, 13:30-04:00 for 13 and 12:30-05:00 for 12. Changing the offset alone,
    // without moving the hour, would be wrong. For January 2018 the offset of 35 is -02:00, where
    // the March date has -03:00. A date that was not given leaves an empty element and an alert;
    // the element itself is not dropped.
    const TCaso casos[] = {
        {0, momento, "<cOrgao>35</cOrgao>", {}},
        {0, momento, "<dhEvento>2025-03-10T14:30:00-03:00</dhEvento>", {}},
        // The national bodies count as the Federal District.
        {91, momento, "<cOrgao>91</cOrgao><tpAmb>", {}},
        {91, momento, "<dhEvento>2025-03-10T14:30:00-03:00</dhEvento>", {}},
        {13, momento, "<dhEvento>2025-03-10T13:30:00-04:00</dhEvento>", {}},
        {12, momento, "<dhEvento>2025-03-10T12:30:00-05:00</dhEvento>", {}},
        // Summer time of 2018 in São Paulo.
        {35,
         QDateTime(QDate(2018, 1, 15), QTime(12, 0)),
         "<dhEvento>2018-01-15T12:00:00-02:00</dhEvento>",
         {}},
        {35,
         DataHoraNaoInformada(),
         "<dhEvento></dhEvento>",
         {Alerta("HP13", "dhEvento", "", "Nenhum valor informado")}},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        TEventoNFe w;
        w.Versao = QStringLiteral("1.00");
        TInfEvento &inf = *w.Evento->New()->InfEvento;
        PreencherEventoCompleto(inf, TT::tevManifDestCiencia);
        // The key stays the same in all the rows; the body alone decides the time zone, even when
        // it does not match the state in the key.
        inf.cOrgao = c.cOrgao;
        inf.dhEvento = c.dhEvento;
        w.GerarXml();
        EXPECT_TRUE(w.XML.contains(c.esperado)) << w.XML.toStdString();
        EXPECT_EQ(w.ListaDeAlertas(), c.alertas);
    }
}

// Covers both ends of the number of events: a batch with none is written without an alert, and one
// above the limit raises an alert but loses no event.
TEST(EventoNFeGerarXml, LoteVazioELimiteDeEventos)
{
    TEventoNFe w;
    w.idLote = 5;
    w.Versao = QStringLiteral("1.00");
    ASSERT_TRUE(w.GerarXml());
    EXPECT_EQ(w.XML, QStringLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                    "versao=\"1.00\"><idLote>5</idLote></envEvento>"));
    EXPECT_EQ(w.ListaDeAlertas(), QStringList());

    // The same writer goes on from the empty batch. 21 events are one more than the limit of 20.
    for (int i = 1; i <= 21; ++i) {
        TInfEvento &inf = *w.Evento->New()->InfEvento;
        PreencherEventoCompleto(inf, TT::tevManifDestCiencia);
        // Runs from 2 to 22 here and gives each event its own Id, which the search at the end
        // depends on. The modulo would keep the sequence between 1 and 99 for longer loops as
        // well.
        inf.nSeqEvento = i % 99 + 1;
    }
    ASSERT_TRUE(w.GerarXml());
    EXPECT_EQ(w.XML.count(QStringLiteral("<evento ")), 21);
    // One alert for the whole list, not one for each event above the limit.
    EXPECT_EQ(
        w.ListaDeAlertas(),
        QStringList{Alerta("#1", "evento", "",
                           "Número de ocorrências maior que o máximo permitido - Máximo 20")});
    // In list order, each Id as written.
    qsizetype pos = 0;
    for (int i = 0; i < 21; ++i) {
        // The search starts where the previous Id was found. An Id that is missing or out of order
        // gives -1 and a repeated one gives pos again, and both fail the comparison.
        const qsizetype achado =
            w.XML.indexOf(QStringLiteral("Id=\"") + w.Evento->Items(i)->InfEvento->Id, pos);
        EXPECT_GT(achado, pos);
        pos = achado;
    }
}

// Fills one list of the detail up to a given size and expects the limit to be reported without any
// entry being cut from the text.
TEST(EventoNFeGerarXml, LimitesDeOcorrenciasDosDetalhes)
{
    struct TCaso
    {
        TT tipo;
        // Total wanted, counting the entries PreencherEventoCompleto has already made.
        int itens;
        // Includes the character after the name, a space or the closing bracket, so that only
        // opening tags of exactly this element are counted.
        QString elemento;
        QString tag;
        int maximo;
    };
    // The first four rows are one above their limit. The last stands exactly on it, 990 of 990,
    // and must raise no alert, which fixes the comparison as "greater than".
    const TCaso casos[] = {
        {TT::tevFornecNaoRealizPagAntec, 991, "<gItemNaoFornecido ", "gItemNaoFornecido", 990},
        {TT::tevPedProrrog1, 991, "<itemPedido ", "itemPedido", 990},
        {TT::tevConcFinanceira, 101, "<detPag>", "dePag", 100},
        {TT::tevAtorInteressadoNFe, 2, "<autXML>", "autXML", 1},
        {TT::tevSolicApropCredBensServicos, 990, "<gCredito ", "gCredito", 990},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.tag.toStdString());
        TEventoNFe w;
        w.Versao = QStringLiteral("1.00");
        TInfEvento &inf = *w.Evento->New()->InfEvento;
        PreencherEventoCompleto(inf, c.tipo);
        TDetEvento &d = *inf.detEvento;
        // Each type is paired with the one list it tests. The default stands for gCredito, so a
        // new row needs its own case here and in the switch that adds entries.
        const auto quantos = [&] {
            switch (c.tipo) {
            case TT::tevFornecNaoRealizPagAntec:
                return d.gItemNaoFornecido->Count();
            case TT::tevPedProrrog1:
                return d.itemPedido->Count();
            case TT::tevConcFinanceira:
                return d.detPag->Count();
            case TT::tevAtorInteressadoNFe:
                return d.autXML->Count();
            default:
                return d.gCredito->Count();
            }
        };
        // Counts the existing entries once and adds the rest. The extension request starts with 2
        // items, so i runs from 2 to 990 and 989 are added.
        for (int i = quantos(); i < c.itens; ++i) {
            // The added entries are filled just far enough for the expected list to hold no alert
            // other than that of the limit.
            switch (c.tipo) {
            case TT::tevFornecNaoRealizPagAntec:
                d.gItemNaoFornecido->New()->gControleEstoque->uNaoFornecida = "UN";
                break;
            case TT::tevPedProrrog1:
                // The items already there are numbered 1 and 3; the added ones start at 5, so no
                // number is repeated.
                d.itemPedido->New()->numItem = i + 3;
                break;
            case TT::tevConcFinanceira: {
                auto *p = d.detPag->New();
                p->vPag = 1;
                p->dPag = inf.dhEvento;
                break;
            }
            case TT::tevAtorInteressadoNFe:
                d.autXML->New()->CNPJCPF = "123.456.789-09";
                break;
            default:
                d.gCredito->New()->nItem = i + 1;
            }
        }
        w.GerarXml();
        // The entries above the limit are written as well; refusing the event is left to whoever
        // reads the alerts.
        EXPECT_EQ(w.XML.count(c.elemento), c.itens);
        const QStringList esperado =
            c.itens > c.maximo
                ? QStringList{Alerta("#1", c.tag, "",
                                     "Número de ocorrências maior que o máximo permitido - "
                                     "Máximo " +
                                         QString::number(c.maximo))}
                : QStringList();
        EXPECT_EQ(w.ListaDeAlertas(), esperado);
    }
}

// Rewrites one EPEC event as NFC-e and NF-e in turn. The fields changed by one step stay for the
// next, so the steps cannot be reordered freely.
TEST(EventoNFeGerarXml, VariantesDoEPECEDoAtorInteressado)
{
    // NFC-e: no recipient without UF, the totals straight under detEvento, no vST.
    TEventoNFe w;
    w.Versao = QStringLiteral("1.00");
    TInfEvento &inf = *w.Evento->New()->InfEvento;
    PreencherEventoCompleto(inf, TT::tevEPECNFe);
    // The key alone selects the layout: model 65 moves the totals out of dest.
    inf.chNFe = ChaveTeste(65);
    // Without the state the whole dest group is left out, although the document and the IE of the
    // recipient are still filled in.
    inf.detEvento->dest->UF.clear();
    w.GerarXml();
    EXPECT_TRUE(w.XML.endsWith(QStringLiteral("<IE>111111111119</IE><vNF>1250.50</vNF>"
                                              "<vICMS>225.09</vICMS></detEvento></infEvento>"
                                              "</evento></envEvento>")))
        << w.XML.toStdString();
    EXPECT_EQ(w.ListaDeAlertas(), QStringList());

    // NFC-e with a foreign recipient; NF-e with a CPF and an invalid one.
    inf.detEvento->dest->UF = QStringLiteral("EX");
    inf.detEvento->dest->idEstrangeiro = QStringLiteral("AB12345");
    w.GerarXml();
    // The CNPJ and the IE from the first fill are still in the object but are not written for this
    // recipient, and the totals follow the closed dest.
    EXPECT_TRUE(w.XML.contains(QStringLiteral("<dest><UF>EX</UF><idEstrangeiro>AB12345"
                                              "</idEstrangeiro></dest><vNF>")));
    // Back to model 55, where the totals belong inside dest again, as the expected text below
    // shows.
    inf.chNFe = ChaveTeste();
    inf.detEvento->dest->UF = QStringLiteral("RJ");
    // Cleared so that the recipient is identified by CNPJCPF again.
    inf.detEvento->dest->idEstrangeiro.clear();
    inf.detEvento->dest->CNPJCPF = QStringLiteral("123.456.789-00");
    // Without the IE, vNF has to follow the document directly, with no empty element between them.
    inf.detEvento->dest->IE.clear();
    w.GerarXml();
    EXPECT_TRUE(w.XML.contains(QStringLiteral("<dest><UF>RJ</UF><CPF>12345678900</CPF>"
                                              "<vNF>1250.50</vNF>")));
    // The CPF is written without its punctuation even though its check digits are wrong; the alert
    // is the only sign of it.
    EXPECT_EQ(w.ListaDeAlertas(), QStringList{Alerta("HP29", "CPF", "CPF", "Conteúdo inválido")});

    // Interested party without the authorisation to pass on: no xCondUso.
    TEventoNFe ator;
    ator.Versao = QStringLiteral("1.00");
    TInfEvento &a = *ator.Evento->New()->InfEvento;
    PreencherEventoCompleto(a, TT::tevAtorInteressadoNFe);
    // With 0 the detail ends right after tpAutorizacao; the row for this type in DetalhePorTipo
    // has 1 and carries the long text of xCondUso.
    a.detEvento->tpAutorizacao = TtpAutorizacao::tpAutorizacao0;
    // Replaces the CNPJ of the complete event, which shows that the length of the document chooses
    // between the CNPJ and CPF elements.
    a.detEvento->autXML->Items(0)->CNPJCPF = QStringLiteral("123.456.789-09");
    ator.GerarXml();
    EXPECT_TRUE(ator.XML.contains(QStringLiteral("<autXML><CPF>12345678909</CPF></autXML>"
                                                 "<tpAutorizacao>0</tpAutorizacao></detEvento>")))
        << ator.XML.toStdString();
    EXPECT_EQ(ator.ListaDeAlertas(), QStringList());
}

// Writing an event of the interested party turns RetirarAcentos off in the options of the writer,
// and the option stays off. What happens to the accents of a letter therefore depends on what the
// same writer has written before it.
TEST(EventoNFeGerarXml, AcentosMantidosDepoisDoAtorInteressado)
{
    const QString correcao = QStringLiteral("Correção do endereço de entrega");
    TEventoNFe w;
    w.Versao = QStringLiteral("1.00");
    TInfEvento &carta = *w.Evento->New()->InfEvento;
    PreencherEventoCompleto(carta, TT::tevCCe);
    carta.detEvento->xCorrecao = correcao;
    w.GerarXml();
    EXPECT_TRUE(w.XML.contains(QStringLiteral("Correcao do endereco de entrega")));
    // A letter by itself leaves the option as it was, so the change seen further down comes from
    // the other event.
    EXPECT_TRUE(w.GetOpcoes().RetirarAcentos);

    // In a batch, the events after the interested party keep their accents ...
    w.Evento->Clear();
    PreencherEventoCompleto(*w.Evento->New()->InfEvento, TT::tevCCe);
    w.Evento->Items(0)->InfEvento->detEvento->xCorrecao = correcao;
    PreencherEventoCompleto(*w.Evento->New()->InfEvento, TT::tevAtorInteressadoNFe);
    PreencherEventoCompleto(*w.Evento->New()->InfEvento, TT::tevCCe);
    w.Evento->Items(2)->InfEvento->detEvento->xCorrecao = correcao;
    // Both letters have the same key and type; the sequence keeps their Ids apart.
    w.Evento->Items(2)->InfEvento->nSeqEvento = 2;
    w.GerarXml();
    // The letter before the interested party loses its accents and the one after it keeps them:
    // one of each in the same text.
    EXPECT_EQ(w.XML.count(QStringLiteral("Correcao do endereco de entrega")), 1);
    EXPECT_EQ(w.XML.count(correcao), 1);
    EXPECT_FALSE(w.GetOpcoes().RetirarAcentos);

    // ... and so do those of the writer's later batches.
    w.Evento->Clear();
    PreencherEventoCompleto(*w.Evento->New()->InfEvento, TT::tevCCe);
    w.Evento->Items(0)->InfEvento->detEvento->xCorrecao = correcao;
    // No interested party in this batch: the option is still off from the previous run.
    w.GerarXml();
    EXPECT_TRUE(w.XML.contains(correcao));
}

// A signature filled in by the caller is written with its event. Only the first of the two events
// has one, which shows that signatures are not shared or written empty.
TEST(EventoNFeGerarXml, AssinaturaInformadaDepoisDoInfEvento)
{
    TEventoNFe w;
    w.Versao = QStringLiteral("1.00");
    // The reference is used again after the second New(), so adding to the collection must not
    // move the items it already holds.
    TInfEventoCollectionItem &item = *w.Evento->New();
    PreencherEventoCompleto(*item.InfEvento, TT::tevManifDestCiencia);
    PreencherEventoCompleto(*w.Evento->New()->InfEvento, TT::tevManifDestConfirmacao);
    // Copied to the Reference element as given; it is not derived from the Id of the event, which
    // also contains the key and the sequence.
    item.signature->URI = QStringLiteral("#ID210210");
    item.signature->DigestValue = QStringLiteral("ZGlnZXN0");
    w.GerarXml();
    // The second event has no signature data and must get no Signature element.
    EXPECT_EQ(w.XML.count(QStringLiteral("<Signature ")), 1);
    // The signature comes after infEvento and inside evento, because it refers to infEvento and
    // cannot be part of what it signs.
    EXPECT_TRUE(w.XML.contains(
        QStringLiteral("</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
                       "<SignedInfo>")));
    EXPECT_TRUE(w.XML.contains(QStringLiteral("<Reference URI=\"#ID210210\">")));
    EXPECT_TRUE(w.XML.contains(QStringLiteral("</Signature></evento><evento ")));
}

// Writes and reads back the same text, so escaping and unescaping are tested as a pair.
TEST(EventoNFeGerarXml, TextosComMarcacaoVoltamIguais)
{
    // A justification or a correction holding "<![CDATA[" is text: read back whole.
    const QString texto = QStringLiteral("A & B <![CDATA[x]]>");
    // The two types keep their free text in different fields, and the correction also goes through
    // the conversion of line breaks, so both paths are covered.
    for (TT tipo : {TT::tevCancelamento, TT::tevCCe}) {
        TEventoNFe w;
        w.Versao = QStringLiteral("1.00");
        TInfEvento &inf = *w.Evento->New()->InfEvento;
        PreencherEventoCompleto(inf, tipo);
        if (tipo == TT::tevCCe)
            inf.detEvento->xCorrecao = texto;
        else
            inf.detEvento->xJust = texto;
        w.GerarXml();
        // Parsing the result, instead of searching it, leaves the writer free to choose how it
        // escapes the text; only the content read back counts.
        TFisXmlDocument lido;
        lido.LoadFromString(w.XML);
        const TFisXmlNode *det = lido.Root()
                                     ->Childs()
                                     .FindByLocalName(QStringLiteral("evento"))
                                     ->Childs()
                                     .FindByLocalName(QStringLiteral("infEvento"))
                                     ->Childs()
                                     .FindByLocalName(QStringLiteral("detEvento"));
        ASSERT_NE(det, nullptr);
        const TFisXmlNode *campo = det->Childs().FindByLocalName(
            tipo == TT::tevCCe ? QStringLiteral("xCorrecao") : QStringLiteral("xJust"));
        ASSERT_NE(campo, nullptr);
        EXPECT_EQ(campo->GetContent(), texto);
    }
}

// Starts from events that have just a header, to see how required fields without a value are
// treated.
TEST(EventoNFeGerarXml, ValoresFaltandoViramAlertas)
{
    TEventoNFe w;
    w.Versao = QStringLiteral("1.00");
    TInfEvento &inf = *w.Evento->New()->InfEvento;
    PreencherCabecalho(inf, TT::tevCancelamentoPorSubstituicao);
    // Has the right length and fails only in its check digit, so the alert comes from the
    // validation of the key and not from its size.
    inf.detEvento->chNFeRef = ChaveComDigitoErrado();
    w.GerarXml();
    // Required fields without a value are written as empty elements in their usual place and not
    // left out.
    EXPECT_TRUE(w.XML.contains(QStringLiteral("<verAplic></verAplic><nProt></nProt>"
                                              "<xJust></xJust><chNFeRef>")));
    // In the order of the elements in the text, one alert for each empty field and the one for the
    // reference key last.
    EXPECT_EQ(w.ListaDeAlertas(),
              (QStringList{Alerta("HP22", "verAplic", "", "Nenhum valor informado"),
                           Alerta("HP23", "nProt", "", "Nenhum valor informado"),
                           Alerta("HP24", "xJust", "", "Nenhum valor informado"),
                           Alerta("HP31", "chNFeRef", "", "Chave de NF-e Refenciada inválida")}));

    // A tax-reform event: header with P identifiers; an empty list writes nothing.
    TEventoNFe r;
    r.Versao = QStringLiteral("1.00");
    PreencherCabecalho(*r.Evento->New()->InfEvento, TT::tevImporALCZFM);
    r.GerarXml();
    // With no items the detail ends right after the author group.
    EXPECT_TRUE(r.XML.contains(QStringLiteral("<verAplic></verAplic></detEvento>")));
    // The single alert is for verAplic: the writer does not report the empty list of items.
    EXPECT_EQ(r.ListaDeAlertas(),
              QStringList{Alerta("P22", "verAplic", "", "Nenhum valor informado")});
}

} // namespace
