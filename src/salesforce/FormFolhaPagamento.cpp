/*
 * Shows a payroll with its employees' lines in a grid, their totals below, and a percentage
 * adjustment of the selected column. The base form supplies the header and the editing states, and
 * this class adds the collection type, the employee grid and the labels. Changes of state arrive
 * in MudouEstado, which locks or opens the grid, and changes of record in MudouRegistro, which
 * refreshes the description and the totals. The data module behind all of it is created by the
 * first call to ObtemDataSource.
 */
#include "salesforce/FormFolhaPagamento.h"

#include "core/controls/UtilTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"
#include "salesforce/DMFolhaPagamento.h"
#include "salesforce/GridPintor.h"
#include "salesforce/ServicoGerarFolhaPagamento.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormFolhaPagamento> FormFolhaPagamento;

// The "S" given to the base is repeated in ObtemDataSource and GerarEmProcessamento; the three
// must change together, or the screen, its data and its generation would no longer match.
TFormFolhaPagamento::TFormFolhaPagamento(QWidget *parent)
    : TFormFolhaPagamentoBase(parent, QStringLiteral("S"),
                              QStringLiteral("FOLHA DE PAGAMENTO [v18.03.17.01]"),
                              QStringLiteral("ov_folha_pagamento"), QStringLiteral("P_FCOD"))
{
    setObjectName(QStringLiteral("FormFolhaPagamento"));
    resize(1000, 620);
    // Comes first because GroupFolha and the header layout are used right after it.
    MontaCabecalho();

    // Besides returning the source, this guarantees that dm_ exists, which the grid and the
    // painter below dereference.
    TDataSource *fonte = ObtemDataSource();
    QGridLayout *g = LayoutCabecalho();
    g->addWidget(new TLabel(QStringLiteral("Cobrança"), GroupFolha), 4, 0);
    DBEditTCCod = NovoDBEdit(GroupFolha, "DBEditTCCod", fonte, "folhatccod", 9, 80, false);
    bbTC = NovoBotaoLista(GroupFolha, "bbTC", QStringLiteral("Listagem de Tipos de Cobrança"));
    EditTCDes = NovaDescricao(GroupFolha, "EditTCDes");
    g->addLayout(LinhaControles({DBEditTCCod, bbTC, EditTCDes}), 5, 0, 1, 5);
    // Kind 1 finds the description by its code; any other kind gets the listing, filtered by
    // description.
    TCriadorLookup::Create(DBEditTCCod, {EditTCDes}, bbTC, [](QObject *, int tipo, QString &sql) {
        sql = tipo == 1 ? QStringLiteral("select tcdes from tc where tccod = :0")
                        : QStringLiteral("select tccod, tcdes as Descrição from tc where tcdes "
                                         "like :0 order by tcdes");
    });

    GroupFuncionarios = new TGroupBox(Cliente());
    GroupFuncionarios->SetName(QStringLiteral("GroupFuncionarios"));
    GroupFuncionarios->SetCaption(QStringLiteral("Funcionários - F2 para ajustes em percentuais"));
    auto *v = new QVBoxLayout(GroupFuncionarios);
    DBGridFolhaI = new TDBGrid(GroupFuncionarios);
    DBGridFolhaI->SetName(QStringLiteral("DBGridFolhaI"));
    DBGridFolhaI->SetDataSource(dm_->dsIFolha);
    for (const auto &[campo, largura] :
         std::initializer_list<std::pair<const char *, int>>{{"chk", 20},
                                                             {"funparcod", 60},
                                                             {"pardes", 220},
                                                             {"funfolhasalario", 90},
                                                             {"funfolhaadicional", 90},
                                                             {"funfolhaajudacusto", 100},
                                                             {"funfolhadesconto", 80},
                                                             {"adiantsalario", 90},
                                                             {"salarioLiq", 90},
                                                             {"folhaiobs", 200}})
        AdicionaColuna(DBGridFolhaI, campo)->SetWidth(largura);
    v->addWidget(DBGridFolhaI, 1);
    gridCustomizado_ = TGridCustomizado::Create(DBGridFolhaI);
    // The marking column is taken by position, so "chk" must stay first in the list above.
    gridCustomizado_->DefinirColunaMarcacao(DBGridFolhaI->Columns()[0]);
    pintor_ = new TGridPintor(DBGridFolhaI, dm_->QIFolha);
    pintor_->DefinirCampoChave(QStringLiteral("funparcod"));

    auto *totais = new QGridLayout;
    // Makes one empty label in the given cell; six calls fill two rows of three, and
    // AtualizaTotais writes the texts.
    const auto total = [this, totais](const char *nome, int linha, int coluna) {
        auto *l = new TLabel(QString(), GroupFuncionarios);
        l->setObjectName(QString::fromLatin1(nome));
        totais->addWidget(l, linha, coluna);
        return l;
    };
    LabelTotalSalario = total("LabelTotalSalario", 0, 0);
    LabelTotalAdicional = total("LabelTotalAdicional", 0, 1);
    LabelTotalAjuda = total("LabelTotalAjuda", 0, 2);
    LabelTotalDesconto = total("LabelTotalDesconto", 1, 0);
    LabelTotalAdiantamento = total("LabelTotalAdiantamento", 1, 1);
    LabelTotalLiquido = total("LabelTotalLiquido", 1, 2);
    v->addLayout(totais);
    LayoutTela()->addWidget(GroupFuncionarios, 1);

    // Called directly so that the screen starts with its totals shown and its grid locked, without
    // waiting for a change of record or state.
    AtualizaTotais();
    MudouEstado(tetConsulta);
}

TFormFolhaPagamento::~TFormFolhaPagamento()
{
    // Detached before the rest is torn down, since a late change of state or record could
    // otherwise call into a form already partly destroyed.
    EstadoCRUD1->aoMudarDeEstado = nullptr;
    EstadoCRUD1->aoMudarDeRegistro = nullptr;
}

TDataSource *TFormFolhaPagamento::ObtemDataSource()
{
    // Created once and then reused, so every caller shares the same module and datasets.
    if (!dm_)
        dm_ = new TDMFolhaPagamento(this, QStringLiteral("S"));
    return dm_->dsFolha;
}

TDMFolhaPagamentoBase *TFormFolhaPagamento::DMFolha() const
{
    // Null until ObtemDataSource has run for the first time.
    return dm_;
}

TFormProcesso *TFormFolhaPagamento::GerarEmProcessamento(int folhacod)
{
    return GerarFolhaPagamentoEmProcessamento(folhacod, this, QStringLiteral("S"));
}

void TFormFolhaPagamento::MudouEstado(TEstadoTela estado)
{
    TFormFolhaPagamentoBase::MudouEstado(estado);
    // Every state other than tetConsulta counts as editing.
    const bool editando = estado != tetConsulta;
    bbTC->SetEnabled(editando);
    DBGridFolhaI->SetReadOnly(!editando);
    // The options are read, changed in one flag and set back, which keeps the grid's other
    // options.
    TDBGridOptions opcoes = DBGridFolhaI->Options();
    opcoes.setFlag(dgEditing, editando);
    DBGridFolhaI->SetOptions(opcoes);
    // With AutoEdit off, typing in a bound control does not put the lines' dataset into edit mode.
    dm_->dsIFolha->SetAutoEdit(editando);
    dm_->QIFolha->FieldByName(QStringLiteral("chk")).SetReadOnly(!editando);
    const QStringList valores = TDMFolhaPagamento::CamposValores();
    for (int i = 0; i < DBGridFolhaI->Columns().Count(); ++i) {
        TColumn *coluna = DBGridFolhaI->Columns()[i];
        // Columns without a field, and those outside CamposValores, keep their own colour and
        // read-only setting.
        if (!coluna->Field() || !valores.contains(coluna->Field()->FieldName()))
            continue;
        coluna->SetColor(editando ? clWindow : clInfoBk);
        coluna->SetReadOnly(!editando);
    }
}

void TFormFolhaPagamento::MudouRegistro(TDataSet &dataSet)
{
    // The left join still returns a row when the payroll has no collection type, with a null
    // description.
    PreencheControlesSQL(QStringLiteral("select tcdes from folha left join tc on tccod = "
                                        "folhatccod where folhacod = :0"),
                         Variant(CodigoFolha()), {EditTCDes});
    TFormFolhaPagamentoBase::MudouRegistro(dataSet);
    // Runs after the base has dealt with the new record.
    AtualizaTotais();
}

void TFormFolhaPagamento::AtualizaTotais()
{
    // The totals are asked for by payroll code, not added up from the rows in the grid.
    const TTotaisFolha t = TotaisFolha(CodigoFolha());
    const auto mostra = [](TLabel *l, const char *rotulo, double valor) {
        // The pattern groups thousands and fixes two decimals, so 1234.5 shows 50 as its decimal
        // part.
        l->SetCaption(QString::fromUtf8(rotulo) + FormatFloat(QStringLiteral("#,##0.00"), valor));
    };
    mostra(LabelTotalSalario, "Total Salário: ", t.Salario);
    mostra(LabelTotalAdicional, "Total Adicional: ", t.Adicional);
    mostra(LabelTotalAjuda, "Total Ajuda de Custo: ", t.AjudaCusto);
    mostra(LabelTotalDesconto, "Total Desconto: ", t.Desconto);
    mostra(LabelTotalAdiantamento, "Total Adiantamento: ", t.Adiantamento);
    mostra(LabelTotalLiquido, "Total Salário Líquido: ", t.Liquido);
}

void TFormFolhaPagamento::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // F2 is taken only while editing, and clearing the key keeps it from being handled again; in
    // consulting mode it goes to the base.
    if (key == VK_F2 && Editando()) {
        key = 0;
        AjustePercentual();
        return;
    }
    TFormFolhaPagamentoBase::FormKeyDown(sender, key, shift);
}

void TFormFolhaPagamento::AjustePercentual()
{
    TField *campo = DBGridFolhaI->SelectedField();
    // An index beyond the last column gives null, which the test below turns into a silent return.
    TColumn *coluna = DBGridFolhaI->Columns().Count() > DBGridFolhaI->SelectedIndex()
                          ? DBGridFolhaI->Columns()[DBGridFolhaI->SelectedIndex()]
                          : nullptr;
    // Only a writable floating-point column can be adjusted. Calculated fields are left out
    // because their values are derived, not stored, and the column's own lock is the one
    // MudouEstado sets.
    if (!Editando() || !campo || !coluna || campo->DataType() != ftFloat || campo->ReadOnly() ||
        coluna->ReadOnly() || campo->FieldKind() == fkCalculated)
        return;
    QString valor;
    // Cancelling the dialog returns before any row is touched.
    if (!InputQuery(QStringLiteral("Ajuste em percentual"),
                    QStringLiteral("Informe o valor do ajuste em percentual para o campo ") +
                        campo->DisplayLabel() + QLatin1Char('.'),
                    valor))
        return;
    bool numero = false;
    // A comma is accepted as the decimal separator: " 7,5 " becomes 7.5. With a thousands point,
    // "1.234,5" turns into "1.234.5", which is not a number.
    double percentual =
        valor.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&numero);
    // Blank or non-numeric text goes on as 0 instead of stopping the adjustment.
    if (!numero)
        percentual = 0;
    // The data module applies the percentage; the form passes only the field and the number.
    dm_->AjustarPercentual(*campo, percentual);
}
