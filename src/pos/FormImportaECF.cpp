/*
 * Imports pending fiscal-printer data up to a chosen month: the user marks printers, the Sintegra
 * import runs for each marked one, and the outcomes are gathered into one message. The constructor
 * builds the bar, the query and the grid, but the printers are read in FormCreate, once the
 * company is bound as the parameter. The marks live in the cached chk field of QECF, put there
 * through the grid helper and read back by tbNovoClick, which walks the rows in list order.
 */
#include "pos/FormImportaECF.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "pos/SintegraECF.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The pointer turns null by itself when the form is destroyed; FormDestroy clears it as well.
QPointer<TFormImportaECF> FormImportaECF;

namespace {

// The order carries meaning: the index in the list is the month minus one, both when FormCreate
// chooses the default and when tbNovoClick builds the date.
const char *const kMeses[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                              "Maio",     "Junho",     "Julho",    "Agosto",
                              "Setembro", "Outubro",   "Novembro", "Dezembro"};

} // namespace

TFormImportaECF::TFormImportaECF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormImportaECF"));
    SetCaption(QStringLiteral("Importar dados ECF"));
    SetKeyPreview(true);
    SetHelpContext(38);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("IMPORTAR DADOS ECF"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Importar"),
                           QStringLiteral("Importa os dados das impressoras marcadas"), 0);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    tbNovo->OnClick = {this, &TFormImportaECF::tbNovoClick};
    tbAjuda->OnClick = {this, &TFormImportaECF::tbAjudaClick};
    tbSair->OnClick = {this, &TFormImportaECF::tbSairClick};

    QECF = new TQuery(&dbvux(), this);
    QECF->setObjectName(QStringLiteral("QECF"));
    // Each row starts with a blank mark, cast to varchar(1) to match the one-character chk field
    // declared below; the mark is a constant of the query, not a column of ecf.
    QECF->SQL().SetText(QStringLiteral("select cast(' ' as varchar(1)) as chk, ecfnumserie from "
                                       "ecf where ecfempparcod=:0"));
    QECF->SetCachedUpdates(true); // only the mark changes, and only here
    QECF->AddField(QStringLiteral("chk"), ftString, 1).SetDisplayLabel(QStringLiteral(" "));
    QECF->AddField(QStringLiteral("ecfnumserie"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Número de série"))
        .SetReadOnly(true);
    QECF->BeforeDelete = {this, &TFormImportaECF::QECFBeforeDelete};
    QECF->BeforeInsert = {this, &TFormImportaECF::QECFBeforeDelete};
    DsECF = new TDataSource(this);
    DsECF->setObjectName(QStringLiteral("DsECF"));
    DsECF->SetDataSet(QECF);

    auto *coluna = new QVBoxLayout(Cliente());
    auto *periodo = new QHBoxLayout;
    LabelMes = new TLabel(QStringLiteral("Mês"), Cliente());
    LabelMes->SetName(QStringLiteral("LabelMes"));
    ComboMes = new TComboBox(Cliente());
    ComboMes->SetName(QStringLiteral("ComboMes"));
    ComboMes->SetStyle(csDropDownList);
    for (const char *mes : kMeses)
        ComboMes->Items().Add(QString::fromUtf8(mes));
    LabelAno = new TLabel(QStringLiteral("Ano"), Cliente());
    LabelAno->SetName(QStringLiteral("LabelAno"));
    EditAno = new TEdit(Cliente());
    EditAno->SetName(QStringLiteral("EditAno"));
    EditAno->SetMaxLength(4);
    EditAno->setMaximumWidth(60);
    periodo->addWidget(LabelMes);
    periodo->addWidget(ComboMes);
    periodo->addWidget(LabelAno);
    periodo->addWidget(EditAno);
    periodo->addStretch(1);
    coluna->addLayout(periodo);

    DBGrid1 = new TDBGrid(Cliente());
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsECF);
    DBGrid1->SetReadOnly(true);
    TColumn *marca = DBGrid1->Columns().Add();
    marca->SetFieldName(QStringLiteral("chk"));
    marca->SetWidth(24);
    TColumn *serie = DBGrid1->Columns().Add();
    serie->SetFieldName(QStringLiteral("ecfnumserie"));
    serie->Title().SetCaption(QStringLiteral("Número de série"));
    serie->SetWidth(300);
    serie->SetColor(clInfoBk);
    coluna->addWidget(DBGrid1, 1);
    // Created once the columns exist, because the helper is given marca as the column to mark in.
    Marcacao = TGridCustomizado::Create(DBGrid1);
    Marcacao->DefinirColunaMarcacao(marca);
    Marcacao->DefinirBusca(QStringLiteral("Busca de Parcelas"),
                           QStringLiteral("ECF não encontrado."));
}

TFormImportaECF::~TFormImportaECF() = default;

void TFormImportaECF::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The default is the month before the server's date, not the workstation's. Going back from
    // January also changes the year: in January 2024 the form opens on index 11, "Dezembro", and
    // 2023.
    const QDate anterior = DataHoraServidor().date().addMonths(-1);
    ComboMes->SetItemIndex(anterior.month() - 1);
    EditAno->SetText(QString::number(anterior.year()));
    QECF->Close();
    // The company must be bound before the query opens, as :0 limits the list to its printers.
    QECF->Params().SetValues(Variant(Sessao.CodigoEmpresa));
    AbreTabela(*QECF);
}

void TFormImportaECF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
}

void TFormImportaECF::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QECF);
    TFormBase::FormClose(sender, action);
}

void TFormImportaECF::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, 38, nullptr, this);
}

void TFormImportaECF::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(this);
}

void TFormImportaECF::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    FormImportaECF = nullptr;
}

void TFormImportaECF::QECFBeforeDelete(TDataSet &)
{
    Abort();
}

void TFormImportaECF::tbNovoClick(QObject *)
{
    int ano = 0;
    // The conversion is tested first, so ano is compared only when it holds a number. The range
    // keeps the year at four digits: "24" is refused, not taken as 2024.
    if (!TryStrToInt(EditAno->Text().trimmed(), ano) || ano < 1900 || ano > 9999) {
        MostraMensagem(QStringLiteral("Informe um ano válido."), MENS_ADVERTENCIA);
        return;
    }
    // Index 2, "Março", with 2024 gives 1 March 2024: the import receives the first day of the
    // month.
    const QDate mes(ano, ComboMes->ItemIndex() + 1, 1);
    QStringList linhas;
    // Posts a mark still being edited, so that the loop reads it.
    QECF->CheckBrowseMode();
    // Keeps the grid from following the loop row by row. The call has to be matched by
    // EnableControls on the way out, hence the catch that restores the grid and rethrows.
    QECF->DisableControls();
    try {
        for (QECF->First(); !QECF->Eof(); QECF->Next()) {
            if (QECF->FieldByName(QStringLiteral("chk")).AsString() != QLatin1String("X"))
                continue;
            // Each printer's own outcome: a printer that gave none adds no line.
            QString resultado;
            // resultado is new in each pass, so one printer's text cannot be taken for the next
            // one's.
            ImportaSintegraECFPendente(QECF->FieldByName(QStringLiteral("ecfnumserie")).AsString(),
                                       resultado, mes);
            // mid(2) drops the first two characters of the outcome; the line breaks between
            // printers come from the join below.
            if (!resultado.isEmpty())
                linhas << resultado.mid(2);
        }
    } catch (...) {
        QECF->EnableControls();
        throw;
    }
    QECF->EnableControls();
    MostraMensagem(linhas.join(QStringLiteral("\r\n")), MENS_ADVERTENCIA);
}

void TFormImportaECF::tbAjudaClick(QObject *)
{
    AbreAjuda(38);
}

void TFormImportaECF::tbSairClick(QObject *)
{
    Close();
}
