/*
 * Shows one invoice with its items, lets the user change its volumes, weights and species, and
 * prints its volume labels in one of three modes. QNF holds the invoice row, and QNFAfterScroll
 * turns it into nota_, the edit texts and the item grid. DefinirModo then sets buttons and edits
 * from nota_ and editando_, so it has to run after nota_ is loaded. Saving and printing go through
 * TServicoVolumesNota, and a successful save reopens the invoice. Closing the window and pressing
 * Esc share the same way of dropping an edit: refill from QNF, then return to consulting.
 */
#include "transport/volumes/FormManVol.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/volumes/CamposVolumes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// QPointer goes back to null by itself when the form is destroyed, so test it before use.
QPointer<TFormManVol> FormManVol;

TFormManVol::TFormManVol(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormManVol"));
    SetCaption(QStringLiteral("Manutenção de Volumes"));
    // FormKeyDown handles Space and Esc for the whole form, so the form has to see keys ahead of
    // the focused control.
    SetKeyPreview(true);
    resize(900, 600);

    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, false, true, true, false, true);
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbBuscar = edicao.Buscar;
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 8);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("MANUTENÇÃO DE VOLUMES [v21.01.15.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbAlterar->OnClick = {this, [this](QObject *s) { tbAlterarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbgravarClick(s); }};
    tbBuscar->OnClick = {this, [this](QObject *s) { tbbuscarClick(s); }};
    tbImprimir->OnClick = {this, [this](QObject *s) { tbimprimirClick(s); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbsairClick(s); }};

    QNF = new TQuery(&dbvux(), this);
    QNF->setObjectName(QStringLiteral("QNF"));
    QNF->SQL().SetText(QStringLiteral(
        "select nfcod, nfnum, nfserie, nfparcod, nfcadhorario, nfdtsai, nfvl from nf where "
        "nfcod = :0"));
    QNF->AfterScroll = [this](TDataSet &d) { QNFAfterScroll(d); };
    DsNF = new TDataSource(this);
    DsNF->SetDataSet(QNF);
    // Changes are typed into plain edits and saved by the service, so QNF itself is not meant to
    // enter edit state.
    DsNF->SetAutoEdit(false);
    QNFI = new TQuery(&dbvux(), this);
    QNFI->setObjectName(QStringLiteral("QNFI"));
    // The parameter of this query is the invoice code; QNFAfterScroll sets it and opens the query.
    QNFI->SQL().SetText(TServicoVolumesNota::SqlItens());
    DsNFI = new TDataSource(this);
    DsNFI->SetDataSet(QNFI);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    auto *g = new QGridLayout;
    v->addLayout(g);
    auto rotulo = [&](const QString &texto, int linha, int coluna) {
        g->addWidget(new TLabel(texto, Cliente()), linha, coluna);
    };
    // Puts the label in `coluna` and the edit one column to its right. An empty text adds no
    // label: EditCliDes, given column 3, lands in column 4, directly after EditCliCod in column 3.
    auto edit = [&](const QString &nome, const QString &texto, int linha, int coluna,
                    bool numeros = false) {
        if (!texto.isEmpty())
            rotulo(texto, linha, coluna);
        auto *e = new TEdit(Cliente());
        e->SetName(nome);
        if (numeros)
            TCompCtrl::Cria(e)->AceitarNumeros();
        g->addWidget(e, linha, coluna + 1);
        return e;
    };
    EditNota = edit(QStringLiteral("EditNota"), QStringLiteral("Nota Fiscal"), 0, 0);
    EditCliCod = edit(QStringLiteral("EditCliCod"), QStringLiteral("Cliente"), 0, 2);
    EditCliDes = edit(QStringLiteral("EditCliDes"), QString(), 0, 3);
    EditSerie = edit(QStringLiteral("EditSerie"), QStringLiteral("Série"), 1, 0);
    EditEmissao = edit(QStringLiteral("EditEmissao"), QStringLiteral("Dt. Emissão"), 1, 2);
    EditSaida = edit(QStringLiteral("EditSaida"), QStringLiteral("Dt.Saida"), 1, 4);
    EditValor = edit(QStringLiteral("EditValor"), QStringLiteral("Valor"), 1, 6);
    rotulo(QStringLiteral("Modo de Impressão"), 2, 0);
    ComboModo = new TComboBox(Cliente());
    ComboModo->SetName(QStringLiteral("ComboModo"));
    ComboModo->SetStyle(csDropDownList);
    // Modo() maps these entries by position, so a change in their order must be made there too.
    ComboModo->Items().Add(QStringLiteral("Gráfico  ( Laser,Jato de tinta )"));
    ComboModo->Items().Add(QStringLiteral("Caracter  ( matricial )"));
    ComboModo->Items().Add(QStringLiteral("Zebra"));
    ComboModo->SetItemIndex(0);
    // The layout list depends on the mode, so a code picked for the previous mode is dropped. The
    // handler is set after SetItemIndex(0) because EditLayout does not exist yet at this point; it
    // is read only when the event fires.
    ComboModo->OnSelect = {this, [this](QObject *) { EditLayout->SetText(QString()); }};
    g->addWidget(ComboModo, 2, 1);
    CheckPrimeira = new TCheckBox(Cliente());
    CheckPrimeira->SetName(QStringLiteral("CheckPrimeira"));
    CheckPrimeira->SetCaption(QStringLiteral("1a. Impressão"));
    g->addWidget(CheckPrimeira, 2, 2);
    EditVolumes =
        edit(QStringLiteral("EditVolumes"), QStringLiteral("Qtde de Volumes"), 3, 0, true);
    EditPesoBruto = edit(QStringLiteral("EditPesoBruto"), QStringLiteral("Peso Bruto"), 3, 2, true);
    EditPesoLiq = edit(QStringLiteral("EditPesoLiq"), QStringLiteral("Peso Líq"), 3, 4, true);
    EditEspecie = edit(QStringLiteral("EditEspecie"), QStringLiteral("Espécie"), 3, 6);
    TCompCtrl::Cria(EditEspecie)->AceitarMaiusculas();
    rotulo(QStringLiteral("LayOut Etiqueta"), 4, 0);
    auto *linhaLayout = new QHBoxLayout;
    EditLayout = new TEdit(Cliente());
    EditLayout->SetName(QStringLiteral("EditLayout"));
    TCompCtrl::Cria(EditLayout)->AceitarNumeros();
    // Any change of the code clears the description, so the text of another layout does not stay
    // beside it.
    EditLayout->OnChange = {this, [this](QObject *) { EditLayoutDes->SetText(QString()); }};
    BtnLayout = new TSpeedButton(Cliente());
    BtnLayout->SetName(QStringLiteral("BtnLayout"));
    BtnLayout->SetCaption(QStringLiteral("..."));
    BtnLayout->OnClick = {this, [this](QObject *s) { BtnLayoutClick(s); }};
    EditLayoutDes = new TEdit(Cliente());
    EditLayoutDes->SetName(QStringLiteral("EditLayoutDes"));
    BtnNovoLayout = new TSpeedButton(Cliente());
    BtnNovoLayout->SetName(QStringLiteral("BtnNovoLayout"));
    BtnNovoLayout->SetCaption(QStringLiteral("+"));
    BtnNovoLayout->OnClick = {this, [this](QObject *s) { BtnNovoLayoutClick(s); }};
    linhaLayout->addWidget(EditLayout);
    linhaLayout->addWidget(BtnLayout);
    linhaLayout->addWidget(EditLayoutDes, 1);
    linhaLayout->addWidget(BtnNovoLayout);
    g->addLayout(linhaLayout, 4, 1, 1, 6);
    // These edits stay read-only in both modes. The four that can be changed are switched by
    // DefinirModo, and EditLayout is left out because it is filled in for printing, while
    // consulting.
    for (TEdit *e : {EditNota, EditCliCod, EditCliDes, EditSerie, EditEmissao, EditSaida, EditValor,
                     EditLayoutDes}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clInfoBk);
    }
    DBGrid1 = CriaGradeColunas(Cliente(), QStringLiteral("DBGrid1"), DsNFI,
                               {{"nfpvcod", "Cód.Pedido", 70},
                                {"procod", "Cód.Pro", 70},
                                {"prodes", "Produto", 260},
                                {"uvedes", "Embalagem", 110},
                                {"nfiqtde", "Qtde", 60},
                                {"nfivl", "Valor", 80},
                                {"nfibcicms", "BC ICMS", 80},
                                {"nfialiqicms", "Aliq ICMS", 60},
                                {"nfivlisento", "Isento", 70},
                                {"nfivloutros", "Outros", 70}});
    DBGrid1->SetReadOnly(true);
    v->addWidget(DBGrid1, 1);
    Memo1 = new TMemo(Cliente());
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(70);
    v->addWidget(Memo1);
    // The first callback saves and returns false when the save failed. The second drops the typed
    // values by filling the fields again from QNF and the service, then leaves edit mode.
    OnCloseQuery = [this](QObject *, bool &podeFechar) {
        ConfirmaSaidaEdicao(
            editando_, podeFechar, [this] { return Gravar(); },
            [this] {
                QNFAfterScroll(*QNF);
                DefinirModo(false);
            });
    };
    // Starts with code 0, which stands for no invoice. It comes last because it fills and enables
    // controls created above.
    AbreNota(0);
}

TFormManVol::~TFormManVol() = default;

// Gives the letter that selects both the layout list and the print routine. Any index other than 1
// or 2, including -1 for no selection, counts as 'G'.
QChar TFormManVol::Modo() const
{
    switch (ComboModo->ItemIndex()) {
    case 1:
        return QLatin1Char('C');
    case 2:
        return QLatin1Char('Z');
    default:
        return QLatin1Char('G');
    }
}

// Closes the query first so that the new code takes effect when it is opened again. The explicit
// QNFAfterScroll call makes the refresh independent of the scroll event, which also blanks the
// form when no row is found. DefinirModo follows because it reads the nota_ just loaded.
void TFormManVol::AbreNota(int nfcod)
{
    QNF->Close();
    QNF->Params().SetValues(VarArrayOf({Variant(nfcod)}));
    AbreTabela(*QNF);
    QNFAfterScroll(*QNF);
    DefinirModo(false);
}

// Refills the whole form from the current row. The header texts come from the dataset, but
// volumes, weights and species come from nota_, which is read anew here; that is why calling this
// method also undoes an unfinished edit. With a closed or empty dataset the code passed to Ler is
// 0 and the texts are blanked.
void TFormManVol::QNFAfterScroll(TDataSet &d)
{
    const bool comNota = d.Active() && !d.IsEmpty();
    nota_ =
        TServicoVolumesNota::Ler(comNota ? d.FieldByName(QStringLiteral("nfcod")).AsInteger() : 0);
    auto campo = [&](const char *nome) {
        return comNota ? d.FieldByName(QString::fromLatin1(nome)).AsString() : QString();
    };
    auto data = [&](const char *nome) {
        return comNota ? d.FieldByName(QString::fromLatin1(nome))
                             .AsDateTime()
                             .toString(QStringLiteral("dd/MM/yyyy"))
                       : QString();
    };
    EditNota->SetText(campo("nfnum"));
    EditCliCod->SetText(campo("nfparcod"));
    EditCliDes->SetText(
        comNota ? RetornaValorSQL(QStringLiteral("select pardes from par where parcod =:0 "),
                                  d.FieldByName(QStringLiteral("nfparcod")).Value())
                      .AsString()
                : QString());
    EditSerie->SetText(campo("nfserie"));
    EditEmissao->SetText(data("nfcadhorario"));
    // The exit date may be null, and a null must show as blank instead of being formatted as a
    // date.
    EditSaida->SetText(comNota && !d.FieldByName(QStringLiteral("nfdtsai")).IsNull()
                           ? data("nfdtsai")
                           : QString());
    EditValor->SetText(comNota ? FormatFloat(QStringLiteral("#,##0.00"),
                                             d.FieldByName(QStringLiteral("nfvl")).AsFloat())
                               : QString());
    EditVolumes->SetText(comNota ? TextoVolume(nota_.Volumes) : QString());
    EditPesoBruto->SetText(comNota ? TextoVolume(nota_.PesoBruto) : QString());
    EditPesoLiq->SetText(comNota ? TextoVolume(nota_.PesoLiquido) : QString());
    EditEspecie->SetText(comNota ? nota_.Especie : QString());
    QNFI->Close();
    // Uses the code in nota_, so the items belong to the same invoice as the volumes shown above.
    QNFI->Params().SetValues(VarArrayOf({Variant(nota_.Nota)}));
    AbreTabela(*QNFI);
    // The item count is a column of the items query, read from its current row. An empty result
    // has no row to read, hence the fixed "0".
    StatusBar1->Panels()[0].SetText(
        comNota ? QStringLiteral("Quantidade de Itens:  ") +
                      (QNFI->IsEmpty() ? QStringLiteral("0")
                                       : QNFI->FieldByName(QStringLiteral("qtitem")).AsString())
                : QString());
}

// Keeps editando_, buttons, edit colours and status text in step, so change the mode only through
// here. Alterar and Imprimir also need an invoice, while Sair is disabled during an edit; leaving
// then goes through Esc or the window's close query, which both handle the pending edit.
void TFormManVol::DefinirModo(bool editando)
{
    editando_ = editando;
    const bool comNota = nota_.Nota != 0;
    tbAlterar->setEnabled(!editando && comNota);
    tbImprimir->setEnabled(!editando && comNota);
    tbGravar->setEnabled(editando);
    tbBuscar->setEnabled(!editando);
    tbSair->setEnabled(!editando);
    for (TEdit *e : {EditVolumes, EditPesoBruto, EditPesoLiq, EditEspecie}) {
        e->SetReadOnly(!editando);
        e->SetColor(editando ? clWindow : clInfoBk);
    }
    StatusBar1->Panels()[1].SetText(editando ? QStringLiteral("Alterando")
                                             : QStringLiteral("Consultando"));
    if (editando)
        EditVolumes->setFocus();
}

void TFormManVol::tbAlterarClick(QObject *)
{
    if (nota_.Nota == 0)
        return;
    // Asked at each click, before edit mode starts, so the answer is not a stale one from when the
    // invoice was opened. A sent invoice gets the message and the form stays in consulting mode.
    if (TServicoVolumesNota::EnviadaReceita(nota_.Nota)) {
        MostraMensagem(TServicoVolumesNota::TextoNotaEnviada(), MENS_ADVERTENCIA);
        return;
    }
    DefinirModo(true);
}

// Works on a copy of nota_, so fields not on the form keep their values and a failed save leaves
// nota_ as it was. "2,5" and "2.5" both give 2.5, and an empty edit gives 0. On success AbreNota
// reads the invoice back and ends the edit.
bool TFormManVol::Gravar()
{
    TVolumesNota nota = nota_;
    nota.Volumes = NumeroDigitado(EditVolumes);
    nota.PesoBruto = NumeroDigitado(EditPesoBruto);
    nota.PesoLiquido = NumeroDigitado(EditPesoLiq);
    nota.Especie = EditEspecie->Text().trimmed();
    try {
        TServicoVolumesNota::Gravar(nota);
    } catch (const Exception &e) {
        // Nothing was written: the typed values stay for another attempt.
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    AbreNota(nota.Nota);
    return true;
}

void TFormManVol::tbgravarClick(QObject *)
{
    // The result can be ignored: on failure Gravar has already shown the message and edit mode
    // stays on.
    if (editando_)
        Gravar();
}

void TFormManVol::tbbuscarClick(QObject *)
{
    // On a true result the form is refilled from QNF. DefinirModo runs either way, since the
    // buttons depend on whether nota_ holds an invoice.
    if (PesquisaRegistro(TServicoVolumesNota::SqlBusca(Sessao.CodigoEmpresa), DsNF, nullptr, true))
        QNFAfterScroll(*QNF);
    DefinirModo(false);
}

// Prints from nota_, not from the edits, so it is refused during an edit, when the two may differ.
// An exception from any of the three modes ends as a warning and the form stays open.
void TFormManVol::tbimprimirClick(QObject *)
{
    if (nota_.Nota == 0 || editando_)
        return;
    try {
        switch (Modo().unicode()) {
        case 'Z':
            Memo1->Lines().Clear(); // the log of this print only
            // An empty layout edit converts to 0 here and in the 'C' case, so the service receives
            // 0 when none was chosen.
            TServicoVolumesNota::ImprimirZebra(
                nota_, EditLayout->Text().toInt(),
                [this](const QString &linha) { Memo1->Lines().Add(linha); });
            break;
        case 'C':
            // The mark holds for one print: it is cleared only when the call returns true, and
            // stays set for another try after false or an exception.
            if (TServicoVolumesNota::ImprimirCaracter(nota_, EditLayout->Text().toInt(),
                                                      CheckPrimeira->Checked()))
                CheckPrimeira->SetChecked(false);
            break;
        default:
            TServicoVolumesNota::ImprimirGrafico(nota_);
        }
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormManVol::BtnLayoutClick(QObject *)
{
    // The list follows the selected mode; an empty SQL means there is nothing to list for it.
    const QString sql = TServicoVolumesNota::SqlListaLayouts(Modo(), Sessao.CodigoEmpresa);
    if (sql.isEmpty())
        return;
    MostraListagemSemDataSource({EditLayout}, true, true, false, sql, {EditLayoutDes});
}

void TFormManVol::BtnNovoLayoutClick(QObject *)
{
    // Nothing is read back from that screen, so a layout created there still has to be picked in
    // EditLayout.
    AbrirTelaPorMenuForm(QStringLiteral("frmconfgetiq"));
}

void TFormManVol::tbsairClick(QObject *)
{
    Close();
}

void TFormManVol::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Space in the layout edit opens the list like the button does. The key is zeroed first so
    // that the space is not typed into the code.
    if (key == VK_SPACE && focusWidget() == EditLayout) {
        key = 0;
        BtnLayoutClick(BtnLayout);
        return;
    }
    if (key != VK_ESCAPE) {
        TFormBase::FormKeyDown(sender, key, shift);
        return;
    }
    // Esc is consumed here and does not reach the base handler. The callback discards the edit,
    // with the same two steps in the same order as on closing.
    key = 0;
    TrataEscEdicao(this, editando_, [this] {
        QNFAfterScroll(*QNF);
        DefinirModo(false);
    });
}
