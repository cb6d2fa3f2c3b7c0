#include "reports/RelatoriosAntecipacao.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/ListagemRelatorio.h"
#include "finance/documents/FormAntTit.h"
#include "finance/documents/ServicoAntecipacao.h"
#include "reports/FiltrosRelatorio.h"

namespace {

using F = TFormatoColunaRelatorio;

const char *const kTipos[] = {"cheque", "boleto", "cartao"};
const char *const kTitulosTipo[] = {"Cheque", "Boleto", "Cartão"};

// The tab's filters rebuilt from what the screen sends: "P_TPDT" the date kind's index plus one,
// the texts of the fields ("0" when empty).
TFormAntTit::TFiltrosTitulos FiltrosAntecipacao(const TParametrosRelatorio &p)
{
    TFormAntTit::TFiltrosTitulos f;
    f.QualquerData = p.Sim(QStringLiteral("P_DTQD"));
    f.TipoData = Escolha1(p, QStringLiteral("P_TPDT"), 3) - 1;
    f.De = p.Data(QStringLiteral("P_DTDE")).value_or(QDate());
    f.Ate = p.Data(QStringLiteral("P_DTATE")).value_or(QDate());
    f.NotaFiscal = p.Texto(QStringLiteral("P_NF"));
    f.Documento = p.Texto(QStringLiteral("P_DOCNUM"));
    f.Cliente = p.Texto(QStringLiteral("P_CLI"));
    f.GrupoCliente = p.Texto(QStringLiteral("P_GRUPOCLI"));
    // As on the screen, the collection type filters only when it exists.
    if (const std::optional<qint64> tc = p.Inteiro(QStringLiteral("P_TCCOD"))) {
        f.TipoCobranca = QString::number(*tc);
        f.TipoCobrancaEncontrado =
            !RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod = :0"), Variant(*tc))
                 .AsString()
                 .trimmed()
                 .isEmpty();
    }
    return f;
}

int EmpresaAntecipacao(const TParametrosRelatorio &p)
{
    const std::optional<qint64> empresa = p.Inteiro(QStringLiteral("P_EMP"));
    if (!empresa)
        RecusaParametro(p, QStringLiteral("P_EMP"));
    return int(*empresa);
}

} // namespace

std::shared_ptr<TListagemRelatorio> ListagemAntecipacao(int tipoTitulo, bool antecipados)
{
    const int tipo = qBound(0, tipoTitulo, 2);
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = (antecipados ? QStringLiteral("Títulos Antecipados - ")
                             : QStringLiteral("Títulos a Antecipar - ")) +
                QString::fromUtf8(kTitulosTipo[tipo]);
    l->Paisagem = true;
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_TPDT", "Data", {"", "Dt. Lançamento", "Dt. Vencimento", "Dt. Antecipação"}},
                  {"P_NF", "N.Fiscal", {}},
                  {"P_DOCNUM", "Doc/Cheque", {}},
                  {"P_NNUM", "N.Número", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_TCCOD", "Tipo de Cobrança", {}}};
    l->Ordens = {{"Dt.Venc", "docdvenc, docnum, doccod"}};
    if (antecipados) {
        // The tab's grid: its interest is one month's rate on the value, its card fee the
        // collection type's rate, as the screen lists them.
        l->Colunas = {{"Dt.Venc", "docdvenc", 1.8, F::Data},
                      {"Dt.Antecipação", "docantecipdt", 2.0, F::Data},
                      {"N.Fiscal", "doc_notafiscal", 1.8},
                      {"Doc/Cheque", "docnum", 2.4},
                      {"Cliente", "pardes", 4.0},
                      {"Valor", "docv", 2.2, F::Valor, true},
                      {"%Taxa", "doctaxaantecip", 1.4},
                      {"Dias", "numdiasantecip", 1.0, F::Inteiro},
                      {"Vl.Juros", "vltaxaantecip", 2.0, F::Valor, true},
                      {"Vl.Taxa Cartão", "vltaxacartao", 2.0, F::Valor, true},
                      {"Vl.Líquido", "vlliq", 2.2, F::Valor, true},
                      {"Cobrança", "tcdes", 2.6},
                      {"N.Número", "docnn", 2.0},
                      {"ID.Doc", "doccod", 1.4, F::Inteiro}};
    } else {
        // The rate, the anticipation date and the kind of interest are typed on the screen and
        // not sent: the titles with what they carry; the card fee is the collection type's.
        l->Colunas = {{"Dt.Venc", "docdvenc", 1.8, F::Data},
                      {"Dt.Lanç", "docdlan", 1.8, F::Data},
                      {"N.Fiscal", "doc_notafiscal", 1.8},
                      {"Doc/Cheque", "docnum", 2.0},
                      {"Cliente", "pardes", 5.0},
                      {"Valor", "docv", 2.2, F::Valor, true}};
        if (tipo == TServicoAntecipacao::Cartao)
            l->Colunas.append(
                QList<TColunaRelatorio>{{"%Taxa Cartão", "doctaxacartao", 1.8},
                                        {"Vl.Taxa Cartão", "vltaxacartao", 2.2, F::Valor, true}});
        l->Colunas.append(
            QList<TColunaRelatorio>{{"Cobrança", "tcdes", 3.0}, {"N.Número", "docnn", 2.2}});
        if (tipo == TServicoAntecipacao::Cheque)
            l->Colunas.append(QList<TColunaRelatorio>{
                {"Banco", "docbancod", 1.2}, {"Agência", "docag", 1.4}, {"Conta", "doccc", 1.8}});
        l->Colunas.append(QList<TColunaRelatorio>{{"ID.Doc", "doccod", 1.4, F::Inteiro}});
    }
    l->Consulta = [tipo, antecipados](const TParametrosRelatorio &p) {
        const TFormAntTit::TFiltrosTitulos filtros = FiltrosAntecipacao(p);
        const int empresa = EmpresaAntecipacao(p);
        // The titles to anticipate come without interest (no rate is sent): the screen's
        // selection at 0 %, today.
        const TSQLParametrizado tela =
            antecipados ? TFormAntTit::SelecaoAntecipados(tipo, filtros, empresa)
                        : TFormAntTit::SelecaoAntecipar(tipo, filtros, empresa, 0,
                                                        QDate::currentDate(), false);
        TConsultaRelatorio c = SobreConsultaTela(tela, QStringLiteral("select * from (%1) r"));
        // "N.Número" goes to the report only (the screen's grid ignores it).
        c.Contem(QStringLiteral("r.docnn"), p.Texto(QStringLiteral("P_NNUM")));
        return c;
    };
    return l;
}

void RegistrarRelatoriosAntecipacao()
{
    for (int tipo = 0; tipo < 3; ++tipo)
        for (const bool antecipados : {false, true})
            RegistrarListagemRelatorio((antecipados ? QStringLiteral("ov_ant_tit_antecipado_")
                                                    : QStringLiteral("ov_ant_tit_antecipar_")) +
                                           QString::fromLatin1(kTipos[tipo]),
                                       ListagemAntecipacao(tipo, antecipados));
}
