// The coupon-printing tab of the fiscal-printer utility screen: the company's exit invoices of
// series "ECF" still without a coupon, filtered and marked, each printed as one fiscal coupon and
// recorded in its nfecf row before the next one starts; the paper roll shown as it prints.
#include "pos/FormECFUtil.h"
#include "pos/FormECFUtilControles.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/devices/FisECF.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "pos/CupomNotaECF.h"
#include "pos/EventosECF.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace ecfutil;

namespace {

// The columns of the list, with their titles.
const struct
{
    // Campo is read as Latin-1 and Titulo as UTF-8, so accented text belongs in Titulo alone. The
    // rows become grid columns in this order, after the mark column, and each Campo must name a
    // column that the selection returns.
    const char *Campo;
    const char *Titulo;
    int Largura;
} kColunasNotasECF[] = {
    {"nfnum", "Nota", 70},      {"nfserie", "Série", 45},
    {"nfdtemi", "Emissão", 85}, {"nfcadhorario", "Lançamento", 130},
    {"pardes", "Cliente", 220}, {"opnfdes", "Operação", 150},
    {"tcdes", "Cobrança", 150}, {"nfvl", "Valor", 90},
};

// One item of a coupon, as the printer takes it.
struct TItemCupom
{
    QString Codigo, Descricao, Aliquota, Unidade;
    double Quantidade = 0, Unitario = 0;
};

// Serves both BeforeInsert and BeforeDelete: Abort leaves by exception, so the dataset gives the
// operation up before a row is added or removed.
void RejeitaAlteracaoNotasECF(TDataSet &)
{
    Abort();
}

} // namespace

// TabCupom must exist already, as the layout is built on it. QueryNF is left without a statement,
// which bbSelecionarClick supplies, while QNFI gets its fixed one here and fresh parameters for
// each invoice.
void TFormECFUtil::CriaAbaCupom()
{
    auto *coluna = new QVBoxLayout(TabCupom);
    auto *filtros = new QGridLayout;
    Editnfnum = Edit(TabCupom, "Editnfnum", 90);
    EditSerie = Edit(TabCupom, "EditSerie", 50);
    Editpar = Edit(TabCupom, "Editpar", 90);
    // The position of each item is cast to TCondicaoValor in bbSelecionarClick, so the texts must
    // stay in the order of that enum: "Entre :", for example, is sent as 2.
    ComboFlagV = Combo(TabCupom, "ComboFlagV",
                       {QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior a   :"),
                        QStringLiteral("Entre :")});
    Edit1 = Edit(TabCupom, "Edit1", 90);
    Edit3 = Edit(TabCupom, "Edit3", 90);
    Dti = Data(TabCupom, "Dti");
    Dtf = Data(TabCupom, "Dtf");
    CheckQData = new TCheckBox(TabCupom);
    CheckQData->SetName(QStringLiteral("CheckQData"));
    CheckQData->SetCaption(QStringLiteral("Qualquer Data"));
    // The position selects the date column in the same way, as a TColunaData: "Dt. Emissão" is
    // sent as 1.
    ComboData = Combo(TabCupom, "ComboData",
                      {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                       QStringLiteral("Dt. Saída")});
    bbSelecionar = new TBitBtn(QStringLiteral("&Selecionar"), TabCupom);
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbImprimir = new TBitBtn(QStringLiteral("Imprimir Cupom Fiscal"), TabCupom);
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    filtros->addWidget(Rotulo(TabCupom, QStringLiteral("Nota")), 0, 0);
    filtros->addWidget(Editnfnum, 0, 1);
    filtros->addWidget(Rotulo(TabCupom, QStringLiteral("Série")), 0, 2);
    filtros->addWidget(EditSerie, 0, 3);
    filtros->addWidget(Rotulo(TabCupom, QStringLiteral("Parceiro")), 0, 4);
    filtros->addWidget(Editpar, 0, 5);
    filtros->addWidget(Rotulo(TabCupom, QStringLiteral("Valor")), 0, 6);
    filtros->addWidget(ComboFlagV, 0, 7);
    filtros->addWidget(Edit1, 0, 8);
    filtros->addWidget(Edit3, 0, 9);
    filtros->addWidget(ComboData, 1, 0, 1, 2);
    filtros->addWidget(Dti, 1, 2, 1, 2);
    filtros->addWidget(Dtf, 1, 4, 1, 2);
    filtros->addWidget(CheckQData, 1, 6, 1, 2);
    filtros->addWidget(bbSelecionar, 1, 8);
    filtros->addWidget(bbImprimir, 1, 9);
    filtros->setColumnStretch(10, 1);
    coluna->addLayout(filtros);

    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    QueryNF->SetCachedUpdates(true); // only the marks change, never written back
    QueryNF->AddField(QStringLiteral("check"), ftString, 1).SetDisplayLabel(QStringLiteral("X"));
    QueryNF->BeforeInsert = RejeitaAlteracaoNotasECF;
    QueryNF->BeforeDelete = RejeitaAlteracaoNotasECF;
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QueryNF);
    QNFI = new TQuery(&dbvux(), this);
    QNFI->setObjectName(QStringLiteral("QNFI"));
    QNFI->SQL().SetText(SQLItensNotaECF());

    PageControl2 = new TPageControl(TabCupom);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    TabNotas = PageControl2->AddPage(QStringLiteral("Notas"));
    TabSaida = PageControl2->AddPage(QStringLiteral("Saída"));
    coluna->addWidget(PageControl2, 1);

    auto *notas = new QVBoxLayout(TabNotas);
    DBGrid2 = new TDBGrid(TabNotas);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsNF);
    DBGrid2->SetReadOnly(true);
    TColumn *marca = DBGrid2->Columns().Add();
    marca->SetFieldName(QStringLiteral("check"));
    marca->SetWidth(24);
    for (const auto &c : kColunasNotasECF) {
        TColumn *col = DBGrid2->Columns().Add();
        col->SetFieldName(QString::fromLatin1(c.Campo));
        col->Title().SetCaption(QString::fromUtf8(c.Titulo));
        col->SetWidth(c.Largura);
    }
    notas->addWidget(DBGrid2);
    // The helper comes after the columns because it is given marca, the column that takes the
    // marks; the grid itself is read-only.
    MarcacaoNF = TGridCustomizado::Create(DBGrid2);
    MarcacaoNF->DefinirColunaMarcacao(marca);
    MarcacaoNF->DefinirBusca(QStringLiteral("Busca"), QStringLiteral("Nota não encontrada."));

    auto *saida = new QVBoxLayout(TabSaida);
    MemoSaidaECF = Memo(TabSaida, "MemoSaidaECF");
    MemoSaidaECF->setVisible(false); // the component's roll text; the browser shows it
    wbBobina = new QTextBrowser(TabSaida);
    wbBobina->setObjectName(QStringLiteral("wbBobina"));
    wbBobina->setFont(QFont(QStringLiteral("Monospace"), 9));
    saida->addWidget(MemoSaidaECF);
    saida->addWidget(wbBobina, 1);

    bbSelecionar->OnClick = {this, &TFormECFUtil::bbSelecionarClick};
    bbImprimir->OnClick = {this, &TFormECFUtil::bbImprimirClick};
}

// One statement and one parameter list serve both the rows and the totals, so the status bar
// describes the same filter as the grid. The guard in bbImprimirClick also calls this with a null
// sender, so the argument must stay unused.
void TFormECFUtil::bbSelecionarClick(QObject *)
{
    TFiltroNotasECF filtro;
    filtro.Numero = Editnfnum->Text();
    filtro.Parceiro = Editpar->Text();
    // qBound keeps the cast inside the three conditions: an ItemIndex of -1, nothing chosen,
    // becomes 0, the first item.
    filtro.Condicao = TFiltroNotasECF::TCondicaoValor(qBound(0, ComboFlagV->ItemIndex(), 2));
    filtro.Valor1 = Edit1->Text();
    filtro.Valor2 = Edit3->Text();
    filtro.QualquerData = CheckQData->Checked();
    filtro.ColunaData = TFiltroNotasECF::TColunaData(qBound(0, ComboData->ItemIndex(), 2));
    filtro.Inicio = Dti->Date();
    filtro.Fim = Dtf->Date();
    QList<Variant> parametros;
    const QString sql = SQLSelecaoNotasECF(filtro, Sessao.CodigoEmpresa, parametros);

    QueryNF->Close();
    // A print run filters the query on its marks; left on, that filter would hide the unmarked
    // rows of the new selection.
    QueryNF->SetFiltered(false);
    QueryNF->SQL().SetText(sql);
    QueryNF->Params().SetValues(VarArrayOf(parametros));
    AbreTabela(*QueryNF);
    QueryNF->First();
    const QList<Variant> totais =
        RetornaValorSQL(SQLTotaisNotasECF(sql), VarArrayOf(parametros)).AsList();
    StatusBar1->Panels()[2].SetText(
        QStringLiteral("Numero de Notas: ") + QString::number(QueryNF->RecordCount()) +
        QStringLiteral(" Valor Total: ") +
        FormatFloat(QStringLiteral("#,##0.00"), totais.value(3).AsFloat()));
    PageControl2->SetActivePage(TabNotas);
}

// Filters the list down to the marked rows, checks the printer and then prints row by row. The two
// warnings also leave through the guard, so the list is selected again after them as well.
void TFormECFUtil::bbImprimirClick(QObject *)
{
    PageControl2->SetActivePage(TabSaida);
    // Posts a mark still being edited, so that the filter below counts the current row too.
    QueryNF->CheckBrowseMode();
    QueryNF->SetFilter(QStringLiteral("check = 'X' "));
    QueryNF->SetFiltered(true);
    // However the run ends, the list is selected again: the printed invoices leave it.
    struct TReseleciona
    {
        TFormECFUtil *Tela;
        // A destructor is noexcept by default: an Exception escaping from the new selection would
        // end the program through std::terminate, even when the print run itself had succeeded.
        ~TReseleciona()
        {
            try {
                Tela->QueryNF->SetFiltered(false);
                Tela->bbSelecionarClick(nullptr);
            } catch (const Exception &) {
                // the run's own error (if any) is the one the user reads
            }
        }
    } reseleciona{this};

    if (!QueryNF->Active() || QueryNF->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos uma nota para imprimir Cupom"),
                       MENS_ADVERTENCIA);
        return;
    }
    // The activation comes first because the next check asks the printer for its serial number.
    // Both sides are trimmed, so a stored "123  " matches a printer answering "123".
    AtivaImpressora();
    if (!ExisteRegistroSQL(
            QStringLiteral("select 1 from ecf where ecfempparcod = :0 and btrim(ecfserie) = :1"),
            VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(FisECF1->NumSerie().trimmed())}))) {
        MostraMensagem(
            QStringLiteral("Esta impressora instalada não está configurada para a esta empresa."),
            MENS_ADVERTENCIA);
        return;
    }
    // An exception from one invoice leaves the loop: with three marked and the second failing, the
    // first stays printed and recorded and the third is not tried.
    for (QueryNF->First(); !QueryNF->Eof(); QueryNF->Next())
        ImprimeCupomNota();
}

// Works on the current row of QueryNF and needs the printer active. Payment method, buyer and
// items are settled before the coupon opens, so a failure there leaves no coupon to cancel. Once
// the coupon has closed, one statement writes its number to nf and nfecf; being a single
// statement, it changes both or neither.
void TFormECFUtil::ImprimeCupomNota()
{
    TFisECF &ecf = *FisECF1;
    const auto campo = [this](const char *nome) -> TField & {
        return QueryNF->FieldByName(QString::fromLatin1(nome));
    };
    const int nota = campo("nfcod").AsInteger();
    const double valorNota = campo("nfvl").AsFloat();

    // The payment method of the collection type, programmed when the printer lacks it.
    const QString descricaoPagamento = DescricaoFormaPagamentoECF(campo("tcdes").AsString());
    auto forma = ecf.AchaFPGDescricao(descricaoPagamento);
    // An entry without Indice counts as missing, since the payment further down is made by index.
    // After the programming the method is looked up again to obtain that index.
    if (!forma || forma->Indice.isEmpty()) {
        ecf.ProgramaFormaPagamento(descricaoPagamento, true, QString());
        forma = ecf.AchaFPGDescricao(descricaoPagamento);
        if (!forma || forma->Indice.isEmpty())
            throw Exception(QStringLiteral("Forma de pagamento não programada na impressora: ") +
                            descricaoPagamento);
    }

    QString documento, nome;
    const QString consumidor = campo("pvecfcpf").AsString().trimmed();
    // A number that fails the validation is not an error: documento and nome both stay empty and
    // the coupon opens without a named buyer.
    if (ValidaCPFCNPJ(consumidor, QLatin1Char('A'))) {
        documento = consumidor;
        nome = campo("pvnomecliente").AsString();
    }

    // Every item must have a tax code before the coupon opens.
    QList<TItemCupom> itens;
    double totalItens = 0;
    QNFI->Close();
    QNFI->Params().SetValues(VarArrayOf({Variant(nota), Variant(Sessao.CodigoEmpresa)}));
    AbreTabela(*QNFI);
    for (QNFI->First(); !QNFI->Eof(); QNFI->Next()) {
        TItemCupom item;
        item.Codigo = QNFI->FieldByName(QStringLiteral("nfiprocod")).AsString();
        item.Descricao = QNFI->FieldByName(QStringLiteral("prodes")).AsString();
        item.Aliquota =
            CodigoAliquotaCupomECF(QNFI->FieldByName(QStringLiteral("nfialiqicms")).AsFloat(),
                                   QNFI->FieldByName(QStringLiteral("nficstcod")).AsString());
        if (item.Aliquota.isEmpty())
            throw Exception(
                TextoItemSemAliquotaECF(item.Codigo + QStringLiteral(" - ") + item.Descricao));
        item.Quantidade = QNFI->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
        item.Unitario = QNFI->FieldByName(QStringLiteral("nfivlunit")).AsFloat();
        item.Unidade = QNFI->FieldByName(QStringLiteral("nfiuveun")).AsString();
        // Each line is rounded to cents before it is added, so the total is a sum of whole cents.
        // Three lines of 1.25 x 1.99 (2.4875) count as 2.49 each and give 7.47, where rounding the
        // sum once would give 7.46.
        totalItens += SimpleRoundTo(item.Quantidade * item.Unitario, -2);
        itens << item;
    }
    QNFI->Close();

    ecf.AbreCupom(documento, nome, QString());
    try {
        for (const TItemCupom &item : itens)
            ecf.VendeItem(item.Codigo, item.Descricao, item.Aliquota, item.Quantidade,
                          item.Unitario, 0, item.Unidade, QStringLiteral("%"), QStringLiteral("D"),
                          -1);
        // Freight, insurance, expenses and the invoice's discount are not in the items: the
        // difference goes into the subtotal so that the coupon closes at the invoice's value.
        ecf.SubtotalizaCupom(SimpleRoundTo(valorNota - totalItens, -2),
                             QStringLiteral("SubTotal Cupom"));
        // Paid in full with one method. With items of 100.00 and an invoice of 95.00 the subtotal
        // received -5.00, so the 95.00 paid here meets the coupon's total; an invoice of 105.00
        // would have sent 5.00.
        ecf.EfetuaPagamento(forma->Indice, valorNota, QString(), false);
        ecf.FechaCupom(QStringLiteral("Obrigado pela preferencia"));
    } catch (const Exception &erro) {
        // A coupon left open would be printed again by the next run: cancel it.
        try {
            ecf.CancelaCupom();
        } catch (const Exception &cancelamento) {
            // When the cancellation fails too, the user gets both messages, as the coupon may
            // still be open on the printer.
            throw Exception(erro.Message() +
                            QStringLiteral("\r\nO cupom aberto não pôde ser cancelado: ") +
                            cancelamento.Message());
        }
        // The inner handler is over, so this rethrows the printing error itself; the update below
        // is skipped and the invoice gets no coupon number from this run.
        throw;
    }
    // The invoice names its coupon too: the printer-only cancellation screen finds it by number.
    ExecutaSQL(QStringLiteral("with nota as (update nf set nf_num_cupom =:0 where nfcod =:1) "
                              "update nfecf set nfecfcupom =:0, nfecfnumserie =:2, "
                              "nfecfalthorario =:3 where nfecfnfcod =:1"),
               VarArrayOf({Variant(ecf.NumCupom().toInt()), Variant(nota), Variant(ecf.NumSerie()),
                           Variant(DataHoraServidor())}));
}

void TFormECFUtil::FisECF1BobinaAdicionaLinhas(const QStringList &linhasHtml)
{
    MemoSaidaECF->Lines().AddStrings(linhasHtml);
    CarregaBobina(linhasHtml);
    // The print loop holds the event loop, so pending events are run here to let the window
    // repaint; the scroll follows, to use the range the bar has by then.
    QCoreApplication::processEvents();
    RolaBobina();
}

void TFormECFUtil::CarregaBobina(const QStringList &linhasHtml)
{
    // The new lines appended: the roll is never loaded again whole.
    QTextCursor fim(wbBobina->document());
    // A new cursor starts at the top of the document; without this move the latest lines would be
    // inserted above the older ones.
    fim.movePosition(QTextCursor::End);
    // Joined with nothing in between: any line break must come in the HTML of the lines
    // themselves.
    fim.insertHtml(linhasHtml.join(QString()));
}

void TFormECFUtil::RolaBobina()
{
    QScrollBar *barra = wbBobina->verticalScrollBar();
    barra->setValue(barra->maximum());
}
