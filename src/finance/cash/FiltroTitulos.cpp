/*
 * Builds a reusable box of title filters and turns what the user typed either into bound
 * conditions of a list or into parameters of a report. Monta creates the controls and must run
 * before the other methods, which use the pointers it fills; Liga then attaches the code lookups.
 * Aplica and ParametrosRelatorio read the same controls, so a list and its report start from the
 * same choices. Aplica drops a filter that does not apply, while the report receives every
 * parameter and the "any date" flag.
 */
#include "finance/cash/FiltroTitulos.h"

#include "core/listings/CriadorLookup.h"
#include "core/printing/RelatorioJasper.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "products/CamposCadastroProduto.h"

#include <QDateTime>
#include <QGridLayout>

namespace {

QByteArray Nome(const char *base, const QString &sufixo)
{
    return QByteArray(base) + sufixo.toLatin1();
}

} // namespace

void TFiltroTitulos::Monta(QWidget *pai, QGridLayout *grade, int linha, const QString &sufixo,
                           const QStringList &datas, int dataPadrao, const char *rotuloDocumento)
{
    TLayoutFiltros l(pai, grade);
    ComboData = l.Combo(linha, 0, Nome("ComboData", sufixo).constData(), "Data", datas);
    ComboData->SetItemIndex(dataPadrao);
    DTP1 = l.Data(linha, 2, Nome("DTP1", sufixo).constData(), "De");
    DTP2 = l.Data(linha, 4, Nome("DTP2", sufixo).constData(), "Até");
    CheckQData = l.Check(linha, 6, Nome("CheckQData", sufixo).constData(), "Qualquer Data");
    EditDoc = l.Edit(linha + 1, 0, Nome("EditDoc", sufixo).constData(), rotuloDocumento);
    EditNF = l.Edit(linha + 1, 2, Nome("EditNF", sufixo).constData(), "N.Fiscal");
    // These names are kept in variables because Codigo receives bare pointers into them; the
    // arrays must outlive the call. A suffix "X", for example, gives "EditCliCodX".
    const QByteArray cli = Nome("EditCliCod", sufixo), cliDes = Nome("EditCliDes", sufixo),
                     bbCliNome = Nome("bbCli", sufixo);
    l.Codigo(linha + 1, 4, "Cliente", cli.constData(), EditCliCod, cliDes.constData(), EditCliDes,
             bbCliNome.constData(), bbCli);
    const QByteArray gc = Nome("EditGCCod", sufixo), gcDes = Nome("EditGCDes", sufixo),
                     bbGCNome = Nome("bbGC", sufixo);
    l.Codigo(linha + 2, 0, "Grupo de Cliente", gc.constData(), EditGCCod, gcDes.constData(),
             EditGCDes, bbGCNome.constData(), bbGC);
    const QByteArray tc = Nome("EditTCCod", sufixo), tcDes = Nome("EditTCDes", sufixo),
                     bbTCNome = Nome("bbTC", sufixo);
    l.Codigo(linha + 2, 4, "Tipo de Cobrança", tc.constData(), EditTCCod, tcDes.constData(),
             EditTCDes, bbTCNome.constData(), bbTC);
}

void TFiltroTitulos::Liga(const QString &clientePorCodigo, const QString &listagemClientes,
                          const QString &listagemTiposCobranca)
{
    TCriadorLookup::Create(EditCliCod, {EditCliDes}, bbCli,
                           ConsultasLookup(clientePorCodigo, listagemClientes));
    // Unlike the other two lookups, the client group takes no statement from the caller: its code
    // search and its listing are the same on every screen that uses the box.
    TCriadorLookup::Create(
        EditGCCod, {EditGCDes}, bbGC,
        ConsultasLookup(QStringLiteral("select cg_descricao from cliente_grupo where "
                                       "cg_codigo=:0"),
                        QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo where "
                                       "cg_descricao like :0 order by cg_descricao")));
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC,
                           ConsultasLookup(QStringLiteral("select tcdes from tc where tccod=:0"),
                                           listagemTiposCobranca));
}

void TFiltroTitulos::DefineDatas(const QDate &dia)
{
    DTP1->SetDate(dia);
    DTP2->SetDate(dia);
}

void TFiltroTitulos::Aplica(TFiltroSelecao &filtro, const QStringList &colunasData,
                            const QString &colunaNotaFiscal) const
{
    // The index of the chosen date kind selects the column, so colunasData must follow the order
    // of the kinds given to Monta. With nothing selected (-1), or an index past the end of the
    // list, no period is applied.
    const int tipo = ComboData->ItemIndex();
    if (!CheckQData->Checked() && tipo >= 0 && tipo < colunasData.size())
        filtro.Periodo(colunasData.at(tipo), DTP1->Date(), DTP2->Date());
    filtro.Contem(colunaNotaFiscal, EditNF->Text());
    filtro.Contem(QStringLiteral("d.docnum"), EditDoc->Text());
    // A code of 0 filters nothing, as an empty box.
    const auto codigo = [&filtro](const QString &coluna, const QString &texto) {
        // The flag tells a typed zero from text that is no number, since toLongLong returns 0 for
        // both. "0" or "00" leaves here without a condition; an empty or non-numeric text goes on
        // to filtro.Codigo.
        bool numero = false;
        if (texto.trimmed().toLongLong(&numero) == 0 && numero)
            return;
        filtro.Codigo(coluna, texto);
    };
    codigo(QStringLiteral("d.docdevparcod"), EditCliCod->Text());
    codigo(QStringLiteral("cli.cli_cg_codigo"), EditGCCod->Text());
    // The collection type skips the zero test above, so a typed 0 reaches filtro.Codigo like any
    // other code.
    filtro.Codigo(QStringLiteral("d.doctccod"), EditTCCod->Text());
}

void TFiltroTitulos::ParametrosRelatorio(TRelatorioJasper &relatorio, int empresa) const
{
    relatorio.AdicionarParametro(QStringLiteral("P_DTQD"),
                                 CheckQData->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_TPDT"), ComboData->ItemIndex());
    // Both ends of the period are sent at midnight, so P_DTATE carries the start of the last day,
    // not its end. They are sent even when any date is accepted; P_DTQD is what tells the two
    // cases apart.
    relatorio.AdicionarParametroData(QStringLiteral("P_DTDE"), false,
                                     QDateTime(DTP1->Date(), QTime(0, 0)));
    relatorio.AdicionarParametroData(QStringLiteral("P_DTATE"), false,
                                     QDateTime(DTP2->Date(), QTime(0, 0)));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_EMP"), empresa);
    relatorio.AdicionarParametro(QStringLiteral("P_NFNUM"), EditNF->Text().trimmed());
    relatorio.AdicionarParametro(QStringLiteral("P_DOCNUM"), EditDoc->Text().trimmed());
    relatorio.AdicionarParametro(QStringLiteral("P_COB"), EditTCCod->Text().trimmed());
    relatorio.AdicionarParametro(QStringLiteral("P_CLI"), EditCliCod->Text().trimmed());
    relatorio.AdicionarParametro(QStringLiteral("P_GRUPOCLI"), EditGCCod->Text().trimmed());
}

TBitBtn *BotaoSelecionar(QWidget *pai, QGridLayout *grade, int linha, int coluna, const char *nome,
                         std::function<void()> acao)
{
    auto *botao = new TBitBtn(QStringLiteral("&Selecionar"), pai);
    botao->SetName(QString::fromLatin1(nome));
    // The action is copied into the handler, so it may outlive this call; whatever it captures by
    // reference must live as long as the button.
    botao->OnClick = [acao](QObject *) { acao(); };
    grade->addWidget(botao, linha, coluna);
    // The stretched column is the one before the button, so coluna must be at least 1.
    grade->setColumnStretch(coluna - 1, 1);
    return botao;
}
