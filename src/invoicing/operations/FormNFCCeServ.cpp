/*
 * Turns the shared correction-letter screen into its service-note version by supplying only data:
 * the kind of document, the texts, the statements and the names of the fields. The constructor
 * hands the filled structure to the protected constructor of TFormNFCCe, which holds all of the
 * screen's behaviour.
 */
#include "invoicing/operations/FormNFCCeServ.h"

// A QPointer goes back to null by itself when the form is destroyed, so test it before use.
QPointer<TFormNFCCeServ> FormNFCCeServ;

TFormNFCCe::TTextos TFormNFCCeServ::TextosServico()
{
    TTextos t;
    // Makes Servico() true in the base class.
    t.Documento = TDocumentoCarta::Servico;
    t.Nome = QStringLiteral("FormNFCCeServ");
    t.Caption = QStringLiteral("Carta de Correção Eletrônica  de Nota de Serviço - NFCCe");
    t.TituloPainel =
        QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA NOTA DE SERVIÇO - NFCCE [V21.02.05.01]");
    t.AbaCabecalho = QStringLiteral("Alterações relacionadas com os dados do Serviço");
    t.AbaItens = QStringLiteral("Alterações relacionadas com os dados dos ítens do Serviço");
    t.Relatorio = QStringLiteral("ov_carta_correcao_nfcce_serv");
    // A cancelled note never loads.
    t.SQLDocumento = QStringLiteral("select * from serv where servcod=:0 and servsta <> 'EX'");
    // The cast gives the empty cfop_novo column an integer type beside the current code, and the
    // left join keeps items whose product is not found.
    t.SQLItens = QStringLiteral(
        "select servi.*, cast(null as integer) as cfop_novo, servicfopcod as cfop_atual, "
        "proservdes as prodes, proservref as proref from servi left join proserv on proservcod "
        "= serviproservcod where serviservcod = :0 order by serviproservcod");
    // The company's billed notes.
    t.SQLNovo = QStringLiteral("select servcod,servnfnum,servnfserie,servcliparcod,pardes as "
                               "Cliente,servcadhorario,servvltotal from serv join opnf on "
                               "servopnfcod = opnfcod join par on servcliparcod = parcod where "
                               "servempparcod = ") +
                SQLEmpresaSessao() +
                QStringLiteral(" and servsta = 'FT' and cast(servnfnum as varchar(254)) like :0 "
                               "order by servnfnum");
    // The conditions sit in the ON clause, which filters like a WHERE because the joins are inner.
    t.SQLBuscar = QStringLiteral("select servcod,servnfnum,servnfserie,servcliparcod,pardes as "
                                 "Razao,servcadhorario,servvltotal from serv join par on "
                                 "cast(servnfnum as varchar(254)) like :0 and servempparcod = ") +
                  SQLEmpresaSessao() +
                  QStringLiteral(" and parcod = servcliparcod join opnf on opnfcod = servopnfcod "
                                 "order by servnfnum");
    // Left joins still return the note when its party or operation is missing.
    t.SQLDescricoes = QStringLiteral(
        "select parcnpjcpf,pardes, Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
        "varchar(254)) from serv left join par on parcod = servcliparcod left join opnf on "
        "opnfcod = servopnfcod where servcod = :0 ");
    // The address join must stay between the party join and the WHERE.
    t.SQLAtuais = QStringLiteral("select servcod, cliruaent, clibaient, clicepent, clifoneent, "
                                 "pardes, parfan, servobs from serv join par on parcod = "
                                 "servcliparcod ") +
                  SQLEnderecoDestinatario(QStringLiteral("servcliparcod")) +
                  QStringLiteral(" where servcod = :0");
    // These names must match columns that SQLDocumento and SQLItens return.
    t.CampoCodigo = QStringLiteral("servcod");
    t.CampoOperacao = QStringLiteral("servopnfcod");
    t.CampoFrete = QStringLiteral("servtipofrete");
    t.CampoProduto = QStringLiteral("serviproservcod");
    return t;
}

// TextosServico can run before the base is built because it is static.
TFormNFCCeServ::TFormNFCCeServ(QWidget *parent) : TFormNFCCe(TextosServico(), parent) {}
