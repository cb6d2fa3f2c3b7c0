/*
 * Builds the client screen's detail panels and moves each list's rows between its grid and the
 * edits above it. A Monta method creates the controls, puts them in the sets that AtualizaEstado
 * enables or empties and, for the lists keyed by an edit, describes that edit in a TEntrada wired
 * by LigaEntrada. Leaving the key runs SaidaChave and VerificaExistente, which may load or delete
 * the row found; Enter in the confirming edit runs a Confirma method, which validates, writes and
 * clears. Price books are edited inside their grid, and further addresses go through a
 * TPainelGRID.
 */
#include "registrations/PaineisListasCliente.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Arquivos.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMFin.h"
#include "registrations/DMVen.h"
#include "registrations/FormCli.h"
#include "registrations/ListasCliente.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"
#include "shell/MenuDispatcher.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The 1 in the second part keeps the slashes in the edit's Text, so an untouched date reads as
// blanks and slashes and not as an empty string. LeData depends on this when it decides that no
// date was typed.
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");

TField &Campo(TDataSet *d, const char *nome)
{
    return d->FieldByName(Txt(nome));
}

// A panel's edits laid out in rows: each control under its label.
class TLinhas
{
public:
    // The widgets and layouts belong to `pai`, not to this object, so a Monta method can keep a
    // TLinhas as a local variable and let it go when the panel is built.
    explicit TLinhas(QWidget *pai) : pai_(pai), layout_(new QVBoxLayout(pai)) {}
    QVBoxLayout *Layout() const { return layout_; }
    void NovaLinha()
    {
        linha_ = new QHBoxLayout;
        layout_->addLayout(linha_);
    }
    // The first control opens a row by itself, so NovaLinha is needed only from the second row on.
    // An empty label still creates a TLabel, which keeps the control level with its neighbours.
    // `esticar` is the share of the row's spare width that the label and control take together.
    void Adiciona(const QString &rotulo, QWidget *controle, int esticar = 0)
    {
        if (!linha_)
            NovaLinha();
        auto *caixa = new QVBoxLayout;
        caixa->setSpacing(1);
        caixa->addWidget(new TLabel(rotulo, pai_));
        caixa->addWidget(controle);
        linha_->addLayout(caixa, esticar);
    }
    // Acts on the current row only, so it has to come before the NovaLinha that replaces that row.
    // Without a row it does nothing.
    void Fecha()
    {
        if (linha_)
            linha_->addStretch(0);
    }

private:
    QWidget *pai_;
    QVBoxLayout *layout_;
    // Null until the first row is opened; Adiciona and Fecha both test it.
    QHBoxLayout *linha_ = nullptr;
};

// A width or length of 0 leaves the control's own default.
TEdit *NovoEdit(QWidget *pai, const char *nome, int largura = 0, int tamanho = 0)
{
    auto *e = new TEdit(pai);
    e->SetName(Txt(nome));
    if (largura > 0)
        e->setMinimumWidth(largura);
    if (tamanho > 0)
        e->SetMaxLength(tamanho);
    return e;
}

// MontagemTela.h declares a function of this name with two parameters, so code outside this
// namespace has to pass the width too: a call with two arguments would be ambiguous.
TEdit *NovaDescricao(QWidget *pai, const char *nome, int largura = 160)
{
    TEdit *e = NovoEdit(pai, nome, largura);
    e->SetReadOnly(true);
    // Out of the tab order, so that Tab goes from the code straight to the next edit that takes
    // input.
    e->SetTabStop(false);
    e->SetColor(clInfoBk);
    return e;
}

TMaskEdit *NovaData(QWidget *pai, const char *nome)
{
    auto *e = new TMaskEdit(pai);
    e->SetName(Txt(nome));
    e->SetEditMask(MascaraData);
    e->setMinimumWidth(90);
    return e;
}

// A grid column: its field, title and width (0: as wide as its title, at least 60 pixels).
struct TColunaGrade
{
    const char *Campo;
    const char *Titulo;
    int Largura = 0;
};

TDBGrid *NovaGrade(QWidget *pai, const char *nome, TDataSource *fonte,
                   const QList<TColunaGrade> &colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(Txt(nome));
    g->SetReadOnly(true);
    g->SetDataSource(fonte);
    // Titles are measured in the grid's own font. A title 80 pixels wide gets a column of 92, and
    // one of 30 pixels would get 42 and is raised to 60.
    const QFontMetrics medidas(g->font());
    for (const TColunaGrade &c : colunas) {
        TColumn *coluna = g->Columns().Add();
        coluna->SetFieldName(Txt(c.Campo));
        coluna->Title().SetCaption(Txt(c.Titulo));
        coluna->SetWidth(c.Largura > 0 ? c.Largura
                                       : qMax(60, medidas.horizontalAdvance(Txt(c.Titulo)) + 12));
    }
    return g;
}

// A code edit ("Edit" + name + "Cod") with its list button ("bb" + name), its description
// edit ("Edit" + name + "Des") and, on request, a "+" button ("bbMais" + name), in one row.
struct TLinhaCodigo
{
    QWidget *Linha;
    TEdit *Codigo;
    TSpeedButton *Botao;
    TEdit *Descricao;
    TSpeedButton *Mais = nullptr;
};

// The name "Ban" yields EditBanCod, bbBan and EditBanDes, and with `mais` also bbMaisBan. The
// controls are children of Linha, so the returned struct is only a set of pointers that the caller
// copies into its own fields. Mais stays null when it was not asked for.
TLinhaCodigo NovaLinhaCodigo(QWidget *pai, const QString &nome, int largura = 160,
                             bool mais = false)
{
    TLinhaCodigo c;
    c.Linha = new QWidget(pai);
    auto *l = new QHBoxLayout(c.Linha);
    l->setContentsMargins(0, 0, 0, 0);
    c.Codigo = new TEdit(c.Linha);
    c.Codigo->SetName(QStringLiteral("Edit") + nome + QStringLiteral("Cod"));
    c.Codigo->setMinimumWidth(60);
    c.Codigo->setMaximumWidth(80);
    l->addWidget(c.Codigo);
    c.Botao = new TSpeedButton(c.Linha);
    c.Botao->SetName(QStringLiteral("bb") + nome);
    c.Botao->setText(QStringLiteral("..."));
    l->addWidget(c.Botao);
    c.Descricao = new TEdit(c.Linha);
    c.Descricao->SetName(QStringLiteral("Edit") + nome + QStringLiteral("Des"));
    c.Descricao->setMinimumWidth(largura);
    c.Descricao->SetReadOnly(true);
    c.Descricao->SetTabStop(false);
    c.Descricao->SetColor(clInfoBk);
    // The description alone has a stretch factor, so it takes the row's spare width while the code
    // and the buttons keep theirs.
    l->addWidget(c.Descricao, 1);
    if (mais) {
        c.Mais = new TSpeedButton(c.Linha);
        c.Mais->SetName(QStringLiteral("bbMais") + nome);
        c.Mais->setText(QStringLiteral("+"));
        l->addWidget(c.Mais);
    }
    return c;
}

TGroupBox *NovoGrupo(QWidget *pai, const QString &titulo, const char *nome)
{
    auto *grupo = new TGroupBox(titulo, pai);
    grupo->SetName(Txt(nome));
    return grupo;
}

void Esvazia(std::initializer_list<TCustomEdit *> edits)
{
    for (TCustomEdit *e : edits)
        e->SetText(QString());
}

// An empty required edit: its message as a warning and the focus.
bool Preenchido(TCustomEdit *edit, const char *mensagem)
{
    // Blanks alone count as empty. The Confirma methods chain these calls with ||, so the first
    // missing edit stops the chain and the user sees one message at a time.
    if (!edit->Text().trimmed().isEmpty())
        return true;
    MostraMensagem(Txt(mensagem), MENS_ADVERTENCIA);
    if (edit->CanFocus())
        edit->SetFocus();
    return false;
}

// The date typed in a date edit: null for the empty mask; otherwise completed and checked
// ("A data está incorreta." and the focus when it is not a date).
bool LeData(TMaskEdit *edit, Variant &valor)
{
    const QString texto = edit->Text();
    // The slashes belong to the mask and are present even when nothing was typed, so they are
    // taken out of a copy before the test for emptiness.
    QString sem = texto;
    sem.remove(u'/');
    if (sem.trimmed().isEmpty()) {
        // The null reaches the field through SetValue, so an empty date is stored as null and not
        // as some default day.
        valor = Variant::Null();
        return true;
    }
    QString completa;
    // A text that cannot be completed is passed on as typed, so that ValidaData judges it like any
    // other date and the conversion error does not leave this function.
    try {
        completa = CompletaData(texto);
    } catch (const EConvertError &) {
        completa = texto;
    }
    if (!ValidaData(completa)) {
        if (edit->CanFocus())
            edit->SetFocus();
        return false;
    }
    // The completed date is put back in the edit, so the user sees the same date that is handed to
    // the caller.
    edit->SetText(completa);
    valor = Variant(StrToDate(completa));
    return true;
}

// An amount typed with digits and "," (thousands dots as loaded are accepted): an empty edit
// is 0; a text that is no number is refused with a warning and the focus.
bool LeValor(TCustomEdit *edit, const QString &rotulo, double &valor)
{
    QString texto = edit->Text().trimmed();
    // "1.234,50", as TextoValor shows it, becomes "1234,50" before the conversion. A dot is
    // therefore never a decimal mark here: "12.5" is read as 125.
    texto.remove(u'.');
    if (texto.isEmpty()) {
        valor = 0;
        return true;
    }
    if (TryStrToFloat(texto, valor))
        return true;
    MostraMensagem(QStringLiteral("Valor inválido em \"") + rotulo + QStringLiteral("\"."),
                   MENS_ADVERTENCIA);
    if (edit->CanFocus())
        edit->SetFocus();
    return false;
}

QString TextoValor(const TField &campo)
{
    // A null amount is shown blank and a zero is shown with its two decimals. LeValor reads a
    // blank as 0, so a null amount that is loaded and confirmed again is stored as 0.
    return campo.IsNull() ? QString() : FormatFloat(QStringLiteral("#,##0.00"), campo.AsFloat());
}

// The row of `chave` edited, or a new one added, filled and posted; a failure gives the row
// back as it was.
void GravaLinha(TDataSet *d, const QString &campoChave, const Variant &chave,
                const std::function<void()> &preenche)
{
    // Locate moves the list to the row it finds, which fires the dataset's AfterScroll. A caller
    // whose scroll handler refills the edits has to hold that handler off, as ConfirmaReferencia
    // does, because `preenche` may still read from them. `chave` has to be the same value that
    // `preenche` writes to the key field, or a later search would miss the row.
    if (!d->IsEmpty() && d->Locate(campoChave, chave))
        d->Edit();
    else
        d->Append();
    try {
        preenche();
        d->Post();
    } catch (...) {
        // The state is tested because the failure may come when the dataset is no longer editing.
        // The exception goes on to the caller, whose lines that clear the edits are then skipped,
        // so what the user typed stays on the screen.
        if (EditandoOuInserindo(d))
            d->Cancel();
        throw;
    }
}

int Inteiro(const TCustomEdit *edit)
{
    // Characters other than digits are ignored: "007" gives 7. An empty text gives 0, and so does
    // a number too large for an int, so 0 means that there is no usable code.
    return ExtraiDigitos(edit->Text()).toInt();
}

} // namespace

TPaineisListasCliente::TPaineisListasCliente(TFormCli *tela, TListasCliente *listas)
    : QObject(tela), tela_(tela), listas_(listas)
{
    // Moving to another reference shows it in the panel, unless a reference is being
    // confirmed or the list renumbered.
    TQuery *referencias = ObtemDMVen()->QueryCliR;
    // The earlier handler is kept only to be put back by the destructor. While this object lives
    // its own handler replaces it and does not call it.
    aposRolarReferencia_ = referencias->AfterScroll;
    // The handler sits in the data module's query, which does not belong to this object, so it
    // holds a guarded pointer and does nothing once the panels are gone.
    QPointer<TPaineisListasCliente> self(this);
    referencias->AfterScroll = [self](TDataSet &d) {
        if (self && !self->confirmandoReferencia_ && !RenumerandoDataSet && !d.IsEmpty())
            self->CarregaReferencia();
    };
}

TPaineisListasCliente::~TPaineisListasCliente()
{
    // The global pointer is tested, and ObtemDMVen is not called, so that nothing is touched when
    // there is no data module at this point.
    if (DMVen)
        DMVen->QueryCliR->AfterScroll = aposRolarReferencia_;
}

bool TPaineisListasCliente::Editando() const
{
    // The client screen edits two datasets, and either one in edit or insert counts as working on
    // the client.
    return EditandoOuInserindo(tela_->QueryCli) || EditandoOuInserindo(tela_->QueryPar);
}

int TPaineisListasCliente::CodigoCliente() const
{
    // 0 stands for no client: the query is closed or has no row.
    return tela_->QueryCli->Active() && !tela_->QueryCli->IsEmpty()
               ? Campo(tela_->QueryCli, "cliparcod").AsInteger()
               : 0;
}

bool TPaineisListasCliente::EhConfirmador(const QObject *controle) const
{
    // The cast only gives the search the type the set holds; the object is not changed.
    return controle && confirmadores_.contains(const_cast<QObject *>(controle));
}

// ---------------------------------------------------------------- key edits

void TPaineisListasCliente::ConfirmaComEnter(TCustomEdit *edit,
                                             void (TPaineisListasCliente::*confirma)(),
                                             const std::function<void(QChar &)> &outras)
{
    // The edit's OnKeyPress is replaced as a whole. For an edit that also goes through
    // LigaEntrada, this call has to come second, and `outras` has to repeat the key filters that
    // are still wanted.
    confirmadores_ << edit;
    edit->OnKeyPress = {this, [this, confirma, outras](QObject *, QChar &key) {
                            if (key == QChar(u'\r')) {
                                // The key is cleared before confirming, so the Enter is used up
                                // here and not handled again by the edit.
                                key = QChar();
                                (this->*confirma)();
                            } else if (outras) {
                                outras(key);
                            }
                        }};
}

TPaineisListasCliente::TEntrada *TPaineisListasCliente::NovaEntrada()
{
    // Entries are held by pointer because the event handlers of LigaEntrada keep their address:
    // the vector may move its elements as it grows, but the entries themselves stay where they
    // are.
    entradas_.push_back(std::make_unique<TEntrada>());
    return entradas_.back().get();
}

TPaineisListasCliente::TEntrada *TPaineisListasCliente::NovaEntradaCodigo(
    TEdit *chave, TEdit *descricao, TSpeedButton *botao, const QString &lookup, TDataSource *lista,
    const QString &campoChave, TDataSource *fonteSaida, TDataSource *fonteBotao)
{
    // Only the data of the entry is set here. The caller still has to give it a Limpa, which
    // VerificaExistente calls without testing; Carrega and Exclui may be left out.
    TEntrada *e = NovaEntrada();
    e->Chave = chave;
    e->Descricoes = {descricao};
    e->Botao = botao;
    e->Lookup = lookup;
    e->FonteSaida = fonteSaida;
    e->FonteBotao = fonteBotao;
    e->Lista = lista;
    e->CampoChave = campoChave;
    return e;
}

QString TPaineisListasCliente::SQLEntrada(const TEntrada &entrada, int tipo) const
{
    // The client's own representative goes into every lookup statement, with 0 while the client
    // query is closed.
    const int rca =
        tela_->QueryCli->Active() ? Campo(tela_->QueryCli, "clircaparcod").AsInteger() : 0;
    return TFormCli::SQLLookup(entrada.Lookup, tipo, Sessao.CodigoEmpresa, rca);
}

void TPaineisListasCliente::LigaEntrada(TEntrada *entrada, TDBGrid *grid)
{
    TEdit *chave = entrada->Chave;
    // A key that is not a whole number needs its ValorChave set before this call, as MontaSocios
    // does for the CPF.
    if (!entrada->ValorChave) // a numeric key: the integer of the edit
        entrada->ValorChave = [chave] { return Variant(Inteiro(chave)); };
    // AtualizaEstado empties every edit in this set.
    chaves_ << chave;
    chave->OnEnter = {this, [entrada](QObject *sender) {
                          // Without a lookup the entry remembers its own text, which SaidaChave
                          // compares to see whether the key changed. With a lookup the code is
                          // registered in the shared lookup state, and SaidaChave compares it with
                          // CodigoLookupAtual instead.
                          if (entrada->Lookup.isEmpty())
                              entrada->Lembrado = entrada->Chave->Text().trimmed();
                          else
                              RegistraCodigoEntrada(sender, entrada->Descricoes);
                          DestacaControle(sender);
                      }};
    chave->OnExit = {this, [this, entrada](QObject *) { SaidaChave(*entrada); }};
    chave->OnKeyPress = {this, [entrada](QObject *sender, QChar &key) {
                             // The list key is looked at first, and the numeric filter then gets
                             // whatever is left in `key`. An entry without a button, such as a
                             // reference number, has no list to open and goes straight to the
                             // filter.
                             if (entrada->Botao)
                                 EspacoAbreListagem(sender, key, nullptr, entrada->Botao);
                             FiltraTeclaNumerica(key);
                         }};
    if (entrada->Botao)
        entrada->Botao->OnClick = {this, [this, entrada](QObject *) {
                                       // The statement is built at each click, so it uses the
                                       // company and the representative current at that moment.
                                       MostraListagem(entrada->FonteBotao, {entrada->Chave}, true,
                                                      true, false, SQLEntrada(*entrada, 2),
                                                      entrada->Descricoes);
                                   }};
    grid->OnDblClick = {this, [entrada](QObject *) {
                            TDataSet *d = entrada->Lista->DataSet();
                            if (!d->Active() || d->IsEmpty())
                                return;
                            // The key remembered earlier is dropped, so that the row brought from
                            // the grid is not compared with it.
                            entrada->Lembrado.clear();
                            CarregaRegistroGridEdits(entrada->Lista, {entrada->Chave}, true,
                                                     {entrada->CampoChave});
                        }};
}

void TPaineisListasCliente::SaidaChave(TEntrada &entrada)
{
    // The colour is restored before the test below, so an edit that loses the focus outside
    // editing does not stay highlighted.
    RestauraCorControle(entrada.Chave);
    // Only a user working on the client (an edit disabled with the focus also loses it).
    if (!Editando())
        return;
    const QString texto = entrada.Chave->Text().trimmed();
    if (!entrada.Lookup.isEmpty()) {
        // The code has not changed since the edit was entered, so no query runs and the existing
        // row is not asked about again. Leading zeros do not count as a change: "007" equals a
        // current code of "7". The lookup is still marked as concluded.
        if (RemoveZerosEsquerda(texto) == CodigoLookupAtual) {
            MemorizaDescricoes(entrada.Descricoes, u'p');
            LookupConcluido = true;
            return;
        }
        // A search that fails ends here, before the client's list is searched for the code.
        if (!BuscaPorCodigo(entrada.FonteSaida, entrada.Chave, entrada.Descricoes, true, true,
                            entrada.Botao, SQLEntrada(entrada, 2), SQLEntrada(entrada, 1)))
            return;
    } else {
        // The same rule for keys without a lookup: "007" and "7" are one key, and passing through
        // the edit without changing it asks nothing.
        if (RemoveZerosEsquerda(texto) == RemoveZerosEsquerda(entrada.Lembrado))
            return;
        if (texto.isEmpty()) {
            entrada.Lembrado.clear();
            return;
        }
        // An invalid key is not searched for in the list. Among the entries built here only the
        // partners' CPF has such a check, and ConfirmaSocio repeats it before writing.
        if (entrada.ValidaChave && !entrada.ValidaChave()) {
            entrada.Lembrado.clear();
            return;
        }
        // Read again from the edit and not taken from `texto`, because the validation above is
        // given the edit itself and may have rewritten its text.
        entrada.Lembrado = entrada.Chave->Text().trimmed();
    }
    VerificaExistente(entrada);
}

void TPaineisListasCliente::VerificaExistente(TEntrada &entrada)
{
    TDataSet *d = entrada.Lista->DataSet();
    // Besides answering whether the key exists, Locate leaves the list on the row found. Carrega,
    // the usual deletion and the other steps below rely on that position. A key that is not in the
    // list ends here, and the user goes on to type a new row.
    if (!d->Active() || d->IsEmpty() || !d->Locate(entrada.CampoChave, entrada.ValorChave()))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // A list without Carrega has nothing beyond the key to bring back, so the edits stay as
        // they are.
        if (entrada.Carrega)
            entrada.Carrega();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // Exclui is set where deleting takes more than removing the current row, as with
        // references and collection types.
        if (entrada.Exclui)
            entrada.Exclui();
        else
            d->Delete();
    }
    // Reached after a deletion and also after any answer other than altering, so a key that is
    // already in the list stays in the edit only when its row is to be changed.
    entrada.Limpa();
}

// ---------------------------------------------------------------- references

TGroupBox *TPaineisListasCliente::MontaReferencias(QWidget *pai)
{
    TDMVen *dm = ObtemDMVen();
    auto *grupo = NovoGrupo(pai, QStringLiteral("Comerciais / Pessoais"), "GroupBoxReferencias");
    TLinhas l(grupo);
    // Nine digits at most keep the number within an int: 999999999 is below 2147483647.
    EditRefNumero = NovoEdit(grupo, "EditRefNumero", 50, 9);
    RadioGroupTipoRef = new TRadioGroup(grupo);
    RadioGroupTipoRef->SetName(QStringLiteral("RadioGroupTipoRef"));
    RadioGroupTipoRef->SetCaption(QStringLiteral("Tipos de Referência"));
    RadioGroupTipoRef->Items().Add(QStringLiteral("Comercial"));
    RadioGroupTipoRef->Items().Add(QStringLiteral("Pessoal"));
    RadioGroupTipoRef->SetColumns(2);
    // The first option is "Comercial", stored as "C" by ConfirmaReferencia. LimpaReferencia goes
    // back to the same option.
    RadioGroupTipoRef->SetItemIndex(0);
    EditRefLocal = NovoEdit(grupo, "EditRefLocal", 150, 254);
    EditRefFone = NovoEdit(grupo, "EditRefFone", 90, 15);
    EditRefContato = NovoEdit(grupo, "EditRefContato", 120, 40);
    EditRefCelular = NovoEdit(grupo, "EditRefCelular", 90, 15);
    EditRefClienteDesde = NovaData(grupo, "EditRefClienteDesde");
    EditRefMaiorCompra = NovoEdit(grupo, "EditRefMaiorCompra", 80);
    EditRefUltCompra = NovaData(grupo, "EditRefUltCompra");
    EditRefFormaPag = NovoEdit(grupo, "EditRefFormaPag", 120, 254);
    EditRefLimite = NovoEdit(grupo, "EditRefLimite", 80);
    EditRefMediaAtraso = NovoEdit(grupo, "EditRefMediaAtraso", 60);
    EditRefEmail = NovoEdit(grupo, "EditRefEmail", 150, 50);
    EditRefObs = NovoEdit(grupo, "EditRefObs", 200, 254);

    l.Adiciona(QStringLiteral("Número"), EditRefNumero);
    l.Adiciona(QString(), RadioGroupTipoRef);
    l.Adiciona(QStringLiteral("Local"), EditRefLocal, 2);
    l.Adiciona(QStringLiteral("Fone"), EditRefFone);
    l.Fecha();
    l.NovaLinha();
    l.Adiciona(QStringLiteral("Informante/ Contato"), EditRefContato, 1);
    l.Adiciona(QStringLiteral("Celular"), EditRefCelular);
    l.Adiciona(QStringLiteral("Cliente Desde:"), EditRefClienteDesde);
    l.Adiciona(QStringLiteral("Maior Compra"), EditRefMaiorCompra);
    l.Adiciona(QStringLiteral("Ult. Compra"), EditRefUltCompra);
    l.Fecha();
    l.NovaLinha();
    l.Adiciona(QStringLiteral("Forma de Pagamento"), EditRefFormaPag, 1);
    l.Adiciona(QStringLiteral("Limite"), EditRefLimite);
    l.Adiciona(QStringLiteral("Média Atraso"), EditRefMediaAtraso);
    l.Adiciona(QStringLiteral("e-mail"), EditRefEmail, 1);
    l.Fecha();
    l.NovaLinha();
    l.Adiciona(QStringLiteral("Observação"), EditRefObs, 1);
    DBGridCliR = NovaGrade(grupo, "DBGridCliR", dm->DsCliR,
                           {{"clircod", "Cod"},
                            {"clirtipo", "Tipo"},
                            {"clirlocal", "Local", 160},
                            {"clirfone", "Fone"},
                            {"clircontato", "Contato", 160},
                            {"clircel", "Celular"},
                            {"clir_cli_desde", "Cliente Desde"},
                            {"clir_maior_compra", "Maior Compra"},
                            {"clir_ult_compra", "Última Compra"},
                            {"clir_forma_pag", "Forma de Pagamento", 160},
                            {"clir_limite_credito", "Limite de Crédito"},
                            {"clir_media_atraso", "Média de Atraso"},
                            {"cliremail", "e-mail", 160},
                            {"clir_obs", "Observação", 160}});
    l.Layout()->addWidget(DBGridCliR, 1);

    for (TEdit *e : {EditRefMaiorCompra, EditRefLimite, EditRefMediaAtraso})
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    EditRefEmail->OnDblClick = {this, [this](QObject *) {
                                    if (!EditRefEmail->Text().trimmed().isEmpty())
                                        AbreLinkExterno(EditRefEmail->Text().trimmed(),
                                                        QStringLiteral("E"));
                                }};
    // The observation is the last edit of the panel, so Enter there confirms the whole reference.
    ConfirmaComEnter(EditRefObs, &TPaineisListasCliente::ConfirmaReferencia);
    // Controls in `comuns_` are enabled whenever the client is being edited; those in
    // `gerenciais_` also need the managerial privilege.
    comuns_ << EditRefNumero << RadioGroupTipoRef << EditRefLocal << EditRefFone << EditRefContato
            << EditRefCelular << EditRefClienteDesde << EditRefMaiorCompra << EditRefUltCompra
            << EditRefFormaPag << EditRefLimite << EditRefMediaAtraso << EditRefEmail << EditRefObs;

    // The number is typed freely, so the entry has neither lookup nor button and relies on the
    // remembered text to detect a change.
    TEntrada *e = NovaEntrada();
    e->Chave = EditRefNumero;
    e->Lista = dm->DsCliR;
    e->CampoChave = QStringLiteral("clircod");
    e->Carrega = [this] { CarregaReferencia(); };
    e->Exclui = [this, dm] {
        // Deleting and renumbering move the list, and the scroll handler of the constructor would
        // load each row reached into the edits. The flag holds it off, and it has to be lowered on
        // failure too, or the panel would stop following the list.
        confirmandoReferencia_ = true;
        try {
            dm->QueryCliR->Delete();
            listas_->RenumeraReferencias();
        } catch (...) {
            confirmandoReferencia_ = false;
            throw;
        }
        confirmandoReferencia_ = false;
    };
    e->Limpa = [this] { LimpaReferencia(); };
    LigaEntrada(e, DBGridCliR);
    return grupo;
}

void TPaineisListasCliente::CarregaReferencia()
{
    // The scroll handler is set in the constructor, before MontaReferencias has created the edits,
    // so a scroll may come when there is nothing to fill.
    if (!EditRefNumero)
        return;
    TDataSet *r = ObtemDMVen()->QueryCliR;
    if (!r->Active() || r->IsEmpty())
        return;
    EditRefNumero->SetText(Campo(r, "clircod").AsString());
    // Any value other than "C", null included, is shown as "Pessoal".
    RadioGroupTipoRef->SetItemIndex(Campo(r, "clirtipo").AsString() == QLatin1String("C") ? 0 : 1);
    EditRefLocal->SetText(Campo(r, "clirlocal").AsString());
    EditRefFone->SetText(Campo(r, "clirfone").AsString());
    EditRefContato->SetText(Campo(r, "clircontato").AsString());
    EditRefCelular->SetText(Campo(r, "clircel").AsString());
    EditRefClienteDesde->SetText(Campo(r, "clir_cli_desde").AsString());
    EditRefMaiorCompra->SetText(TextoValor(Campo(r, "clir_maior_compra")));
    EditRefUltCompra->SetText(Campo(r, "clir_ult_compra").AsString());
    EditRefFormaPag->SetText(Campo(r, "clir_forma_pag").AsString());
    EditRefLimite->SetText(TextoValor(Campo(r, "clir_limite_credito")));
    EditRefMediaAtraso->SetText(TextoValor(Campo(r, "clir_media_atraso")));
    EditRefEmail->SetText(Campo(r, "cliremail").AsString());
    EditRefObs->SetText(Campo(r, "clir_obs").AsString());
}

void TPaineisListasCliente::LimpaReferencia()
{
    Esvazia({EditRefNumero, EditRefLocal, EditRefFone, EditRefContato, EditRefCelular,
             EditRefClienteDesde, EditRefMaiorCompra, EditRefUltCompra, EditRefFormaPag,
             EditRefLimite, EditRefMediaAtraso, EditRefEmail, EditRefObs});
    RadioGroupTipoRef->SetItemIndex(0);
}

void TPaineisListasCliente::ConfirmaReferencia()
{
    if (!Editando() || !Preenchido(EditRefNumero, "Informe o número da referência."))
        return;
    // Everything typed is read before the list is touched.
    Variant desde;
    Variant ultima;
    double maior = 0;
    double limite = 0;
    double atraso = 0;
    // The checks stop at the first one that fails, which has already told the user and moved the
    // focus. The three amounts can be left blank and are then 0.
    if (!LeData(EditRefClienteDesde, desde) || !LeData(EditRefUltCompra, ultima) ||
        !LeValor(EditRefMaiorCompra, QStringLiteral("Maior Compra"), maior) ||
        !LeValor(EditRefLimite, QStringLiteral("Limite"), limite) ||
        !LeValor(EditRefMediaAtraso, QStringLiteral("Média Atraso"), atraso))
        return;
    TQuery *r = ObtemDMVen()->QueryCliR;
    // Raised before GravaLinha because its Locate or Append scrolls the list: the handler would
    // load a stored row over the typed values, which the function below reads from the edits only
    // after that move. It stays up through the renumbering, so the cleared edits are not filled
    // again.
    confirmandoReferencia_ = true;
    try {
        GravaLinha(r, QStringLiteral("clircod"), Variant(Inteiro(EditRefNumero)), [&] {
            Campo(r, "clircod").SetAsInteger(Inteiro(EditRefNumero));
            Campo(r, "clirtipo")
                .SetAsString(RadioGroupTipoRef->ItemIndex() == 0 ? QStringLiteral("C")
                                                                 : QStringLiteral("P"));
            Campo(r, "clirlocal").SetAsString(EditRefLocal->Text());
            Campo(r, "clirfone").SetAsString(EditRefFone->Text());
            Campo(r, "clircontato").SetAsString(EditRefContato->Text());
            Campo(r, "clircel").SetAsString(EditRefCelular->Text());
            // SetValue and not a date setter, because LeData may have returned null.
            Campo(r, "clir_cli_desde").SetValue(desde);
            Campo(r, "clir_ult_compra").SetValue(ultima);
            Campo(r, "clir_maior_compra").SetAsFloat(maior);
            Campo(r, "clir_limite_credito").SetAsFloat(limite);
            Campo(r, "clir_media_atraso").SetAsFloat(atraso);
            Campo(r, "clir_forma_pag").SetAsString(EditRefFormaPag->Text());
            Campo(r, "cliremail").SetAsString(EditRefEmail->Text());
            Campo(r, "clir_obs").SetAsString(EditRefObs->Text());
        });
        // The edits are cleared before the key gets the focus, so that its OnEnter remembers an
        // empty key. A write that fails does not get this far, and the typed reference is still
        // there to be corrected.
        LimpaReferencia();
        EditRefNumero->SetFocus();
        listas_->RenumeraReferencias();
    } catch (...) {
        confirmandoReferencia_ = false;
        throw;
    }
    confirmandoReferencia_ = false;
}

// ---------------------------------------------------------------- bank references

TGroupBox *TPaineisListasCliente::MontaBancarias(QWidget *pai)
{
    TDMVen *dm = ObtemDMVen();
    auto *grupo = NovoGrupo(pai, QStringLiteral("Bancárias"), "GroupBoxBancarias");
    TLinhas l(grupo);
    const TLinhaCodigo banco = NovaLinhaCodigo(grupo, QStringLiteral("Ban"));
    EditBanCod = banco.Codigo;
    bbBan = banco.Botao;
    EditBanDes = banco.Descricao;
    EditBanAg = NovoEdit(grupo, "EditBanAg", 70, 10);
    EditBanCC = NovoEdit(grupo, "EditBanCC", 80, 10);
    EditBanFone = NovoEdit(grupo, "EditBanFone", 90, 15);
    EditBanContato = NovoEdit(grupo, "EditBanContato", 120, 40);
    // The only edit of this panel created here without a maximum length of its own, apart from the
    // bank's code and description.
    EditBanObs = NovoEdit(grupo, "EditBanObs", 150);
    l.Adiciona(QStringLiteral("Banco"), banco.Linha, 1);
    l.Adiciona(QStringLiteral("Agência"), EditBanAg);
    l.Adiciona(QStringLiteral("Conta Corrente"), EditBanCC);
    l.NovaLinha();
    l.Adiciona(QStringLiteral("Fone"), EditBanFone);
    l.Adiciona(QStringLiteral("Contato"), EditBanContato, 1);
    l.Adiciona(QStringLiteral("Observação"), EditBanObs, 1);
    DBGridCliBan = NovaGrade(grupo, "DBGridCliBan", dm->DsCliBan,
                             {{"clibanbancod", "Banco"},
                              {"CliBanDes", "Descrição", 160},
                              {"clibanag", "Agência"},
                              {"clibancc", "Conta Corrente"},
                              {"clibanfone", "Fone"},
                              {"clibancontato", "Contato", 160},
                              {"clibanobs", "Observação", 160}});
    l.Layout()->addWidget(DBGridCliBan, 1);

    // These edits filter their keys for capitals; the contact and the observation are taken as
    // typed.
    for (TEdit *e : {EditBanAg, EditBanCC, EditBanFone})
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaMaiuscula(key); };
    ConfirmaComEnter(EditBanObs, &TPaineisListasCliente::ConfirmaBanco);
    // The description is left out: it is read-only and filled by the lookup of the code, so there
    // is nothing to enable.
    comuns_ << EditBanCod << bbBan << EditBanAg << EditBanCC << EditBanFone << EditBanContato
            << EditBanObs;

    // `DsCliBan` is the client's own list, where an existing row is looked for; `DsBan` serves the
    // search for the bank and the listing behind the button.
    TEntrada *e =
        NovaEntradaCodigo(EditBanCod, EditBanDes, bbBan, QStringLiteral("banco"), dm->DsCliBan,
                          QStringLiteral("clibanbancod"), dm->DsBan, dm->DsBan);
    // Reads the current row, which VerificaExistente has just located. The code and its
    // description are not loaded, since they are already in the edits at that point.
    e->Carrega = [this, dm] {
        TDataSet *b = dm->QueryCliBan;
        EditBanAg->SetText(Campo(b, "clibanag").AsString());
        EditBanCC->SetText(Campo(b, "clibancc").AsString());
        EditBanFone->SetText(Campo(b, "clibanfone").AsString());
        EditBanContato->SetText(Campo(b, "clibancontato").AsString());
        EditBanObs->SetText(Campo(b, "clibanobs").AsString());
    };
    e->Limpa = [this] { LimpaBanco(); };
    LigaEntrada(e, DBGridCliBan);
    return grupo;
}

void TPaineisListasCliente::LimpaBanco()
{
    Esvazia(
        {EditBanCod, EditBanDes, EditBanAg, EditBanCC, EditBanFone, EditBanContato, EditBanObs});
}

void TPaineisListasCliente::ConfirmaBanco()
{
    // The bank, the branch and the account are required, in this order; the phone, the contact and
    // the observation may be empty.
    if (!Editando() || !Preenchido(EditBanCod, "Informe o Banco.") ||
        !Preenchido(EditBanAg, "Informe a Agência.") ||
        !Preenchido(EditBanCC, "Informe a Conta Corrente."))
        return;
    TQuery *b = ObtemDMVen()->QueryCliBan;
    // One reference per bank: a bank already in the list is changed in its own row.
    GravaLinha(b, QStringLiteral("clibanbancod"), Variant(Inteiro(EditBanCod)), [&] {
        Campo(b, "clibanbancod").SetAsInteger(Inteiro(EditBanCod));
        Campo(b, "clibanag").SetAsString(EditBanAg->Text());
        Campo(b, "clibancc").SetAsString(EditBanCC->Text());
        Campo(b, "clibanfone").SetAsString(EditBanFone->Text());
        Campo(b, "clibancontato").SetAsString(EditBanContato->Text());
        Campo(b, "clibanobs").SetAsString(EditBanObs->Text());
    });
    // Reached only when the row was posted. The focus then goes back to the code, ready for the
    // next bank.
    LimpaBanco();
    EditBanCod->SetFocus();
}

// ---------------------------------------------------------------- credit protection

TGroupBox *TPaineisListasCliente::MontaProtecoes(QWidget *pai)
{
    TDMVen *dm = ObtemDMVen();
    auto *grupo = NovoGrupo(pai, QStringLiteral("Proteções ao Crédito"), "GroupBoxProtecoes");
    TLinhas l(grupo);
    const TLinhaCodigo protecao = NovaLinhaCodigo(grupo, QStringLiteral("PCred"));
    EditPCredCod = protecao.Codigo;
    bbPCred = protecao.Botao;
    EditPCredDes = protecao.Descricao;
    EditPCredObs = NovoEdit(grupo, "EditPCredObs", 150, 254);
    l.Adiciona(QStringLiteral("Código"), protecao.Linha, 1);
    l.Adiciona(QStringLiteral("Obs."), EditPCredObs, 1);
    DBGridCliPCred = NovaGrade(grupo, "DBGridCliPCred", dm->DsCliPCred,
                               {{"clipcredpcredcod", "Código"},
                                {"CliPCredDes", "Descrição", 160},
                                {"clipcredobs", "Observação", 160}});
    l.Layout()->addWidget(DBGridCliPCred, 1);
    ConfirmaComEnter(EditPCredObs, &TPaineisListasCliente::ConfirmaProtecao);
    // These controls need the managerial privilege as well as editing, unlike the references and
    // banks.
    gerenciais_ << EditPCredCod << bbPCred << EditPCredObs;

    TEntrada *e = NovaEntradaCodigo(EditPCredCod, EditPCredDes, bbPCred, QStringLiteral("pcred"),
                                    dm->DsCliPCred, QStringLiteral("clipcredpcredcod"), dm->DsPCred,
                                    dm->DsPCred);
    // The observation is the only value of the row besides the code, so it is all there is to
    // load.
    e->Carrega = [this, dm] {
        EditPCredObs->SetText(Campo(dm->QueryCliPCred, "clipcredobs").AsString());
    };
    e->Limpa = [this] { Esvazia({EditPCredCod, EditPCredDes, EditPCredObs}); };
    LigaEntrada(e, DBGridCliPCred);
    return grupo;
}

void TPaineisListasCliente::ConfirmaProtecao()
{
    // The privilege is tested again at the moment of writing and does not rest on the edits being
    // disabled alone.
    if (!Editando() || !tela_->PrivilegioGerencial() ||
        !Preenchido(EditPCredCod, "Informe o Código."))
        return;
    TQuery *p = ObtemDMVen()->QueryCliPCred;
    GravaLinha(p, QStringLiteral("clipcredpcredcod"), Variant(Inteiro(EditPCredCod)), [&] {
        Campo(p, "clipcredpcredcod").SetAsInteger(Inteiro(EditPCredCod));
        Campo(p, "clipcredobs").SetAsString(EditPCredObs->Text());
    });
    Esvazia({EditPCredCod, EditPCredDes, EditPCredObs});
    EditPCredCod->SetFocus();
}

// ---------------------------------------------------------------- partners

TGroupBox *TPaineisListasCliente::MontaSocios(QWidget *pai)
{
    TDMVen *dm = ObtemDMVen();
    auto *grupo = NovoGrupo(pai, QStringLiteral("Sócios"), "GroupBoxSocios");
    TLinhas l(grupo);
    // Fourteen characters hold a CPF with its punctuation: 11 digits, two dots and a hyphen.
    EditSocCPF = NovoEdit(grupo, "EditSocCPF", 110, 14);
    EditSocNome = NovoEdit(grupo, "EditSocNome", 250, 40);
    EditSocDtNasc = NovaData(grupo, "EditSocDtNasc");
    l.Adiciona(QStringLiteral("C.P.F."), EditSocCPF);
    l.Adiciona(QStringLiteral("Sócio"), EditSocNome, 1);
    l.Adiciona(QStringLiteral("Dt.Nasc"), EditSocDtNasc);
    DBGridCliSoc = NovaGrade(
        grupo, "DBGridCliSoc", dm->DsCliSoc,
        {{"clisoccpf", "C.P.F."}, {"clisocdes", "Sócio", 160}, {"clisocdnasc", "Dt.Nasc"}});
    l.Layout()->addWidget(DBGridCliSoc, 1);
    ConfirmaComEnter(EditSocDtNasc, &TPaineisListasCliente::ConfirmaSocio);
    comuns_ << EditSocCPF << EditSocNome << EditSocDtNasc;

    TEntrada *e = NovaEntrada();
    e->Chave = EditSocCPF;
    e->Lista = dm->DsCliSoc;
    e->CampoChave = QStringLiteral("clisoccpf");
    // The key is searched as text made of digits only, the form in which ConfirmaSocio stores it.
    // As a number it would lose its leading zeros, and the punctuation in the edit would never
    // match.
    e->ValorChave = [this] { return Variant(ExtraiDigitos(EditSocCPF->Text())); };
    e->ValidaChave = [this] { return ValidaCPFCNPJEdit(EditSocCPF, QLatin1Char('F')); };
    e->Carrega = [this, dm] {
        TDataSet *s = dm->QueryCliSoc;
        const QString cpf = Campo(s, "clisoccpf").AsString();
        // Eleven digits are shown with punctuation: 12345678909 becomes 123.456.789-09. A stored
        // value of any other length is shown unchanged.
        EditSocCPF->SetText(cpf.size() == 11 ? cpf.left(3) + u'.' + cpf.mid(3, 3) + u'.' +
                                                   cpf.mid(6, 3) + u'-' + cpf.mid(9)
                                             : cpf);
        EditSocNome->SetText(Campo(s, "clisocdes").AsString());
        EditSocDtNasc->SetText(Campo(s, "clisocdnasc").AsString());
    };
    e->Limpa = [this] { LimpaSocio(); };
    LigaEntrada(e, DBGridCliSoc);
    return grupo;
}

void TPaineisListasCliente::LimpaSocio()
{
    Esvazia({EditSocCPF, EditSocNome, EditSocDtNasc});
}

void TPaineisListasCliente::ConfirmaSocio()
{
    if (!Editando() || !Preenchido(EditSocCPF, "Informe o CPF do Sócio.") ||
        !Preenchido(EditSocNome, "Informe o nome do Sócio."))
        return;
    Variant nascimento;
    // The birth date may be left empty and is then stored as null; a wrong one stops the
    // confirmation before anything is written.
    if (!LeData(EditSocDtNasc, nascimento))
        return;
    // A CPF pasted or typed past the key edit's exit is checked here too.
    if (!ValidaCPFCNPJEdit(EditSocCPF, QLatin1Char('F')))
        return;
    // The same digits serve to find the row and to fill its key, so confirming a CPF that is
    // already in the list changes that partner and does not add a second one.
    const QString cpf = ExtraiDigitos(EditSocCPF->Text());
    TQuery *s = ObtemDMVen()->QueryCliSoc;
    GravaLinha(s, QStringLiteral("clisoccpf"), Variant(cpf), [&] {
        Campo(s, "clisoccpf").SetAsString(cpf);
        Campo(s, "clisocdes").SetAsString(EditSocNome->Text());
        Campo(s, "clisocdnasc").SetValue(nascimento);
    });
    LimpaSocio();
    EditSocCPF->SetFocus();
}

// ---------------------------------------------------------------- alternative representatives

TGroupBox *TPaineisListasCliente::MontaVendedoresAlternativos(QWidget *pai)
{
    TDMVen *dm = ObtemDMVen();
    auto *grupo = NovoGrupo(pai, QStringLiteral("Vendedores Alternativos"), "GroupBoxVendedores");
    TLinhas l(grupo);
    const TLinhaCodigo vendedor = NovaLinhaCodigo(grupo, QStringLiteral("RCA"), 250);
    EditRCACod = vendedor.Codigo;
    bbRCA = vendedor.Botao;
    EditRCADes = vendedor.Descricao;
    l.Adiciona(QStringLiteral("Código"), vendedor.Linha, 1);
    DBGridCliRCA = NovaGrade(grupo, "DBGridCliRCA", dm->DsCliRCA,
                             {{"clircarcaparcod", "Código"}, {"CliRCAParDes", "Nome", 160}});
    DBGridCliRCA->setMinimumHeight(90);
    l.Layout()->addWidget(DBGridCliRCA, 1);
    comuns_ << EditRCACod << bbRCA;

    TEntrada *e =
        NovaEntradaCodigo(EditRCACod, EditRCADes, bbRCA, QStringLiteral("rcaalternativo"),
                          dm->DsCliRCA, QStringLiteral("clircarcaparcod"), dm->DsCliRCA, dm->DsRCA);
    // There is no Carrega or Exclui: the code is all the user enters for a row, and a deletion
    // simply removes the current row of the list.
    e->Limpa = [this] { Esvazia({EditRCACod, EditRCADes}); };
    LigaEntrada(e, DBGridCliRCA);
    // Enter confirms in the code edit itself; a choice in the list confirms too.
    ConfirmaComEnter(EditRCACod, &TPaineisListasCliente::ConfirmaVendedorDigitado,
                     [this](QChar &key) {
                         // These two lines repeat what LigaEntrada had set for the code edit,
                         // because ConfirmaComEnter has just replaced its OnKeyPress.
                         EspacoAbreListagem(EditRCACod, key, nullptr, bbRCA);
                         FiltraTeclaNumerica(key);
                     });
    // Replaces the click set by LigaEntrada, which would only fill the edits. The confirmation is
    // called without a search, as the listing has already brought a code that exists.
    bbRCA->OnClick = {this, [this, e](QObject *) {
                          if (MostraListagem(ObtemDMVen()->DsRCA, {EditRCACod}, true, true, false,
                                             SQLEntrada(*e, 2), {EditRCADes}))
                              ConfirmaVendedor(false);
                      }};
    return grupo;
}

void TPaineisListasCliente::ConfirmaVendedorDigitado()
{
    // ConfirmaComEnter takes a method without parameters, so this one stands in for the typed
    // case.
    ConfirmaVendedor(true);
}

void TPaineisListasCliente::ConfirmaVendedor(bool procurar)
{
    if (!Editando())
        return;
    // The entry is found again by its key edit, because its statements are needed here.
    // MontaVendedoresAlternativos registers that entry before any event can call this method, so
    // the search finds it.
    TEntrada *e = nullptr;
    for (const auto &entrada : entradas_)
        if (entrada->Chave == EditRCACod)
            e = entrada.get();
    // A typed code has to be found first; a code chosen in the listing skips this step.
    if (procurar && !BuscaPorCodigo(ObtemDMVen()->DsRCA, EditRCACod, {EditRCADes}, true, true,
                                    bbRCA, SQLEntrada(*e, 2), SQLEntrada(*e, 1)))
        return;
    const int codigo = Inteiro(EditRCACod);
    // An empty edit reads as 0, so confirming without a code does nothing.
    if (codigo <= 0)
        return;
    TQuery *v = ObtemDMVen()->QueryCliRCA;
    // Confirming a representative already in the list offers to delete the row, since there is
    // nothing in it to change. Whatever the answer, the edits are cleared below.
    if (!v->IsEmpty() && v->Locate(QStringLiteral("clircarcaparcod"), Variant(codigo))) {
        if (MostraMensagem(QStringLiteral("R.C.A. alternativo já cadastrado. Deseja excluí-lo?"),
                           MENS_CONFIRMACAO) == 6)
            v->Delete();
    } else {
        GravaLinha(v, QStringLiteral("clircarcaparcod"), Variant(codigo), [&] {
            // The row carries the client's code as well as the representative's; CodigoCliente
            // gives 0 when the client query is closed or empty.
            Campo(v, "clircacliparcod").SetAsInteger(CodigoCliente());
            Campo(v, "clircarcaparcod").SetAsInteger(codigo);
        });
    }
    Esvazia({EditRCACod, EditRCADes});
    EditRCACod->SetFocus();
}

// ---------------------------------------------------------------- collection types

TGroupBox *TPaineisListasCliente::MontaTiposCobranca(QWidget *pai)
{
    TDMVen *dm = ObtemDMVen();
    auto *grupo = NovoGrupo(pai, QStringLiteral("Tipos de Cobrança"), "GroupBoxTiposCobranca");
    TLinhas l(grupo);
    const TLinhaCodigo tipo = NovaLinhaCodigo(grupo, QStringLiteral("TC"), 160, true);
    EditTCCod = tipo.Codigo;
    bbTC = tipo.Botao;
    EditTCDes = tipo.Descricao;
    bbMaisTC = tipo.Mais;
    EditTCSeq = NovoEdit(grupo, "EditTCSeq", 40, 4);
    l.Adiciona(QStringLiteral("Código"), tipo.Linha, 1);
    l.Adiciona(QStringLiteral("Sequência"), EditTCSeq);
    DBGridCliTC = NovaGrade(
        grupo, "DBGridCliTC", dm->DsCliTC,
        {{"clitcseq", "seq."}, {"clitctccod", "Código"}, {"CliTCTCDes", "Descrição", 160}});
    DBGridCliTC->setMinimumHeight(90);
    l.Layout()->addWidget(DBGridCliTC, 1);
    bbMaisTC->OnClick = {this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formtc")); }};
    // The sequence is the last edit, so Enter there confirms; its other keys go through the
    // numeric filter.
    ConfirmaComEnter(EditTCSeq, &TPaineisListasCliente::ConfirmaTipoCobranca,
                     [](QChar &key) { FiltraTeclaNumerica(key); });
    // The sequence is not a key, but in this set it is emptied by AtualizaEstado together with the
    // code it belongs to.
    chaves_ << EditTCSeq;
    gerenciais_ << EditTCCod << bbTC << bbMaisTC << EditTCSeq;

    // No source is given for the button, so the listing is opened with a null one and depends on
    // the statement for kind 2.
    TEntrada *e = NovaEntradaCodigo(EditTCCod, EditTCDes, bbTC, QStringLiteral("tc"), dm->DsCliTC,
                                    QStringLiteral("clitctccod"), ObtemDMFin()->DsTC, nullptr);
    e->Carrega = [this, dm] { EditTCSeq->SetText(Campo(dm->QueryCliTC, "clitcseq").AsString()); };
    // The deletion is left to the client lists object and goes by the code in the edit, so it has
    // to run before Limpa empties that edit, as VerificaExistente does.
    e->Exclui = [this] { listas_->ExcluiTipoCobranca(Inteiro(EditTCCod)); };
    e->Limpa = [this] { Esvazia({EditTCCod, EditTCDes, EditTCSeq}); };
    LigaEntrada(e, DBGridCliTC);
    return grupo;
}

void TPaineisListasCliente::ConfirmaTipoCobranca()
{
    if (!Editando() || !tela_->PrivilegioGerencial() ||
        !Preenchido(EditTCCod, "Informe o código.") ||
        !Preenchido(EditTCSeq, "Informe a sequência."))
        return;
    // Writing the row is left to the client lists object, which gets both numbers. The edits are
    // cleared only when it returns normally.
    listas_->ConfirmaTipoCobranca(Inteiro(EditTCCod), Inteiro(EditTCSeq));
    Esvazia({EditTCCod, EditTCDes, EditTCSeq});
    EditTCCod->SetFocus();
}

// ---------------------------------------------------------------- special payment plans

TGroupBox *TPaineisListasCliente::MontaPlanosEspeciais(QWidget *pai)
{
    auto *grupo =
        NovoGrupo(pai, QStringLiteral("Planos de Pagamento Especiais"), "GroupBoxPlanosEspeciais");
    TLinhas l(grupo);
    const TLinhaCodigo plano = NovaLinhaCodigo(grupo, QStringLiteral("PlPg"), 160, true);
    EditPlPgCod = plano.Codigo;
    bbPlPg = plano.Botao;
    EditPlPgDes = plano.Descricao;
    bbMaisPlPg = plano.Mais;
    EditPlPgConfirma = NovoEdit(grupo, "EditPlPgConfirma", 30, 1);
    l.Adiciona(QStringLiteral("Código"), plano.Linha, 1);
    l.Adiciona(QString(), EditPlPgConfirma);
    EditPlPgConfirma->SetHint(QStringLiteral("Tecle Enter para incluir o plano"));
    DBGridCliPlPg = NovaGrade(grupo, "DBGridCliPlPg", listas_->DsCliPlPg,
                              {{"cliplpgplpgcod", "Código"},
                               {"plpgdes", "Descrição", 160},
                               {"cliplpgacao", "Ação", 160}});
    DBGridCliPlPg->setMinimumHeight(90);
    l.Layout()->addWidget(DBGridCliPlPg, 1);
    bbMaisPlPg->OnClick = {this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formpp")); }};
    // Nothing is typed there: it only takes the Enter.
    ConfirmaComEnter(EditPlPgConfirma, &TPaineisListasCliente::ConfirmaPlano,
                     [](QChar &key) { key = QChar(); });
    gerenciais_ << EditPlPgCod << bbPlPg << bbMaisPlPg << EditPlPgConfirma;

    // Neither the search nor the listing gets a data source here; both have to work from the
    // statements of the "planoespecial" lookup.
    TEntrada *e =
        NovaEntradaCodigo(EditPlPgCod, EditPlPgDes, bbPlPg, QStringLiteral("planoespecial"),
                          listas_->DsCliPlPg, QStringLiteral("cliplpgplpgcod"), nullptr, nullptr);
    e->Limpa = [this] { Esvazia({EditPlPgCod, EditPlPgDes}); };
    LigaEntrada(e, DBGridCliPlPg);
    return grupo;
}

void TPaineisListasCliente::ConfirmaPlano()
{
    // Only the plan is required. The confirming edit is not tested, because it never takes any
    // text.
    if (!Editando() || !tela_->PrivilegioGerencial() ||
        !Preenchido(EditPlPgCod, "Informe o plano de pagamento."))
        return;
    listas_->ConfirmaPlano(Inteiro(EditPlPgCod));
    Esvazia({EditPlPgCod, EditPlPgDes});
    EditPlPgCod->SetFocus();
}

// ---------------------------------------------------------------- price book per company

TGroupBox *TPaineisListasCliente::MontaLivrosEmpresa(QWidget *pai)
{
    GroupBoxLivros = NovoGrupo(pai, QStringLiteral("Livro por Empresa"), "GroupBoxLivros");
    auto *l = new QVBoxLayout(GroupBoxLivros);
    DBGridCliLP = NovaGrade(GroupBoxLivros, "DBGridCliLP", listas_->DsCliLP,
                            {{"empparcod", "Cód.Emp"},
                             {"parfan", "Empresa", 160},
                             {"lpcod", "Cód.Livro"},
                             {"lpdes", "Livro", 160},
                             {"lpuf", "UF"}});
    DBGridCliLP->setMinimumHeight(90);
    // Only the column with index 2, the book's code, can be edited. ColunaLivro and AtualizaEstado
    // use the same index, so a change in the order of the columns above has to be made in all
    // three places.
    for (int i = 0; i < DBGridCliLP->Columns().Count(); ++i)
        DBGridCliLP->Columns()[i]->SetReadOnly(i != 2);
    // NovaGrade leaves the grid read-only; this option lets its cells be edited once
    // AtualizaEstado lifts that.
    DBGridCliLP->SetOptions(DBGridCliLP->Options() | dgEditing);
    l->addWidget(DBGridCliLP, 1);

    TQuery *livros = listas_->QCliLP;
    QPointer<TPaineisListasCliente> self(this);
    // On each new row the book's code is remembered, so that LivroSaida can tell whether the user
    // changed it. The guarded pointer is needed because the handler stays in the query and may be
    // called after the panels are gone.
    livros->AfterScroll = [self](TDataSet &d) {
        if (self)
            self->livroRegistrado_ = d.FieldByName(QStringLiteral("lpcod")).AsString();
    };
    // Remembered again on entering the column, since moving sideways within one row does not
    // scroll the dataset.
    DBGridCliLP->OnColEnter = {this, [this](QObject *) {
                                   if (ColunaLivro())
                                       livroRegistrado_ =
                                           Campo(listas_->QCliLP, "lpcod").AsString();
                               }};
    DBGridCliLP->OnColExit = {this, [this](QObject *) {
                                  if (ColunaLivro())
                                      LivroSaida();
                              }};
    DBGridCliLP->OnKeyPress = {this, [this](QObject *, QChar &key) { LivroTecla(key); }};
    // Leaving the group: every book must be its row's company's.
    DBGridCliLP->OnExit = {this, [this](QObject *) {
                               if (Editando() && listas_->QCliLP->Active())
                                   listas_->VerificaLivrosEmpresa();
                           }};
    // Rows without a book in red.
    DBGridCliLP->OnDrawColumnCell = {
        this,
        [this](QObject *, const QRect &rect, int dataCol, TColumn *coluna, TGridDrawState estado) {
            const TField &livro = Campo(listas_->QCliLP, "lpcod");
            // A null code and a code of 0 both count as having no book.
            if (livro.IsNull() || livro.AsInteger() == 0)
                DesenhaCelulaGrid(DBGridCliLP, clRed, rect, tela_, estado, coluna);
            else
                DBGridCliLP->DefaultDrawColumnCell(rect, dataCol, coluna, estado);
        }};
    return GroupBoxLivros;
}

bool TPaineisListasCliente::ColunaLivro() const
{
    // The grid is tested because it does not exist until its panel is built.
    return DBGridCliLP && DBGridCliLP->SelectedIndex() == 2;
}

bool TPaineisListasCliente::MunicipioEntrega(Variant &municipio) const
{
    // The municipality is handed back through the parameter, and it can be used only when the
    // result is true. A closed query, a null and a code of 0 or below all lead to the message and
    // to false.
    municipio =
        tela_->QueryCli->Active() ? Campo(tela_->QueryCli, "climuncodent").Value() : Variant();
    if (!municipio.IsNull() && municipio.AsInteger() > 0)
        return true;
    MostraMensagem(QStringLiteral("Primeiro selecione o município de entrega."), MENS_INFORMACAO);
    return false;
}

QList<Variant> TPaineisListasCliente::ParametrosLivro(const Variant &municipio) const
{
    // The company comes from the grid's current row, so the list has to be built while that row is
    // still selected. The search by code and the listing take the same two values in the same
    // order.
    return {Campo(listas_->QCliLP, "empparcod").Value(), municipio};
}

void TPaineisListasCliente::LivroSaida()
{
    TQuery *livros = listas_->QCliLP;
    TField &livro = Campo(livros, "lpcod");
    // Leaving the column without changing the code runs no search and asks for no municipality.
    if (livro.AsString() == livroRegistrado_)
        return;
    Variant municipio;
    if (!MunicipioEntrega(municipio))
        return;
    BuscaCodigoGrid(DBGridCliLP, {&Campo(livros, "lpdes")}, true, TFormCli::MontaSQLLivroEmpresa(2),
                    TFormCli::MontaSQLLivroEmpresa(1), ParametrosLivro(municipio));
    // The search may leave the row in edit after filling the code and the description; it is
    // posted at once so the change does not wait for a move to another row.
    if (livros->State() == dsEdit)
        livros->Post();
    // `livro` refers to the field itself, so this reads the code as it stands after the search,
    // and the next exit compares with it.
    livroRegistrado_ = livro.AsString();
}

void TPaineisListasCliente::LivroTecla(QChar &key)
{
    if (key == QChar(u'\r')) {
        // The Enter is passed on before it is cleared, as the function that advances the column
        // takes the key too.
        AvancaColunaGrid(DBGridCliLP, key);
        key = QChar();
        return;
    }
    // Only a space in the book column opens the listing; any other key goes on to the grid
    // untouched.
    if (key != QChar(u' ') || !ColunaLivro())
        return;
    // Cleared before the municipality is checked, so the space does not end up in the cell even
    // when the listing cannot open.
    key = QChar();
    Variant municipio;
    if (!MunicipioEntrega(municipio))
        return;
    if (MostraListagemGrid(DBGridCliLP, {&Campo(listas_->QCliLP, "lpdes")}, true, false,
                           TFormCli::MontaSQLLivroEmpresa(2), ParametrosLivro(municipio))) {
        if (listas_->QCliLP->State() == dsEdit)
            listas_->QCliLP->Post();
        // The chosen code becomes the remembered one, so that leaving the column does not search
        // for it again.
        livroRegistrado_ = Campo(listas_->QCliLP, "lpcod").AsString();
    }
}

// ---------------------------------------------------------------- further addresses

TGroupBox *TPaineisListasCliente::MontaOutrosEnderecos(QWidget *pai)
{
    auto *grupo = NovoGrupo(pai, QStringLiteral("Outros Endereços"), "GroupBoxOutrosEnderecos");
    TLinhas l(grupo);
    EditCliEndSeq = NovoEdit(grupo, "EditCliEndSeq", 50, 6);
    ComboCliEndTipo = new TComboBox(grupo);
    ComboCliEndTipo->SetName(QStringLiteral("ComboCliEndTipo"));
    ComboCliEndTipo->SetStyle(csDropDownList);
    ComboCliEndTipo->Items().Add(QStringLiteral("Entrega"));
    ComboCliEndTipo->Items().Add(QStringLiteral("Cobrança"));
    ComboCliEndTipo->SetItemIndex(-1); // chosen by the user
    EditCliEndRua = NovoEdit(grupo, "EditCliEndRua", 200, 60);
    EditCliEndNro = NovoEdit(grupo, "EditCliEndNro", 60, 10);
    EditCliEndBai = NovoEdit(grupo, "EditCliEndBai", 150, 40);
    EditCliEndInstituicao = NovoEdit(grupo, "EditCliEndInstituicao", 200, 120);
    const TLinhaCodigo localidade = NovaLinhaCodigo(grupo, QStringLiteral("CliEndLoc"));
    EditCliEndLocCod = localidade.Codigo;
    bbCliEndLoc = localidade.Botao;
    EditCliEndLocDes = localidade.Descricao;
    const TLinhaCodigo municipio = NovaLinhaCodigo(grupo, QStringLiteral("CliEndMun"));
    EditCliEndMunCod = municipio.Codigo;
    bbCliEndMun = municipio.Botao;
    EditCliEndMunDes = municipio.Descricao;
    // The state's edit is created inside the municipality's row and added to that row's layout, so
    // that both descriptions stand beside the code.
    EditCliEndMunUF = NovaDescricao(municipio.Linha, "EditCliEndMunUF", 30);
    municipio.Linha->layout()->addWidget(EditCliEndMunUF);
    EditCliEndCEP = NovoEdit(grupo, "EditCliEndCEP", 80, 8);
    EditCliEndFone = NovoEdit(grupo, "EditCliEndFone", 100, 15);
    EditCliEndInvestidor = NovoEdit(grupo, "EditCliEndInvestidor", 200, 120);

    l.Adiciona(QStringLiteral("Sequencia"), EditCliEndSeq);
    l.Adiciona(QStringLiteral("Tipo"), ComboCliEndTipo);
    l.Adiciona(QStringLiteral("Rua"), EditCliEndRua, 2);
    l.Adiciona(QStringLiteral("Nro"), EditCliEndNro);
    l.Adiciona(QStringLiteral("Bairro"), EditCliEndBai, 1);
    l.NovaLinha();
    l.Adiciona(QStringLiteral("Instituição"), EditCliEndInstituicao, 1);
    l.Adiciona(QStringLiteral("Localidade"), localidade.Linha, 1);
    l.Adiciona(QStringLiteral("Município"), municipio.Linha, 1);
    l.NovaLinha();
    l.Adiciona(QStringLiteral("CEP"), EditCliEndCEP);
    l.Adiciona(QStringLiteral("Fone"), EditCliEndFone);
    l.Adiciona(QStringLiteral("Investidor"), EditCliEndInvestidor, 1);
    DBGridCliEnd = NovaGrade(grupo, "DBGridCliEnd", listas_->DsCliEnd,
                             {{"cliendseq", "Seq"},
                              {"cliendtipo", "Tipo"},
                              {"cliendrua", "Rua", 160},
                              {"cliendnro", "Nro"},
                              {"cliendbai", "Bairro", 160},
                              {"cliendloccod", "Localidade"},
                              {"locdes", "Descrição", 160},
                              {"cliendmuncod", "Município"},
                              {"mundes", "Nome", 160},
                              {"munufsigla", "UF"},
                              {"cliendcep", "CEP"},
                              {"cliendfone", "Fone"},
                              {"cliendinstituicao", "Instituição", 160},
                              {"cliendinvestidor", "Investidor", 160}});
    l.Layout()->addWidget(DBGridCliEnd, 1);

    for (TEdit *e : {EditCliEndSeq, EditCliEndCEP})
        TCompCtrl::Cria(e)->AceitarNumeros();
    const TSQLLookupEvent municipios = [](QObject *, int tipo, QString &sql) {
        sql = TFormCli::SQLLookup(QStringLiteral("cliendmuncod"), tipo);
    };
    // One code fills two descriptions here, the municipality's name and its state, so both edits
    // are given to the lookup.
    TCriadorLookup::Create(EditCliEndMunCod, {EditCliEndMunDes, EditCliEndMunUF}, bbCliEndMun,
                           municipios);
    TCriadorLookup::Create(EditCliEndLocCod, {EditCliEndLocDes}, bbCliEndLoc,
                           TCriadorSQL::Create(QStringLiteral("loc"), QStringLiteral("loccod"),
                                               QStringLiteral("locdes as Descricao"), this)
                               ->Callback());

    TQuery *enderecos = listas_->QCliEnd;
    // The fields are taken by reference while the panel is being built, so the query needs its
    // fields before this method runs.
    auto campo = [enderecos](const char *nome) -> TField & { return Campo(enderecos, nome); };
    // This list has no TEntrada: the panel object is given each field with its editor, and the
    // remember, look up and confirm steps used by the other lists are not wired here.
    PainelCliEnd = TPainelGRID::Create(DBGridCliEnd);
    PainelCliEnd->AdicionarCampo(campo("cliendseq"), EditCliEndSeq, false, 0);
    PainelCliEnd->AdicionarCampo(campo("cliendtipo"), ComboCliEndTipo, true, 1);
    PainelCliEnd->AdicionarCampo(campo("cliendrua"), EditCliEndRua, false, 1);
    PainelCliEnd->AdicionarCampo(campo("cliendnro"), EditCliEndNro, false, 1);
    PainelCliEnd->AdicionarCampo(campo("cliendbai"), EditCliEndBai, false, 1);
    PainelCliEnd->AdicionarCampo(campo("cliendinstituicao"), EditCliEndInstituicao, false, 1);
    PainelCliEnd->AdicionarCampo(campo("cliendloccod"), EditCliEndLocCod, false, 1);
    // The descriptions are paired with their own columns as well, so they belong to the row like
    // the codes they explain.
    PainelCliEnd->AdicionarCampo(campo("locdes"), EditCliEndLocDes, false, 1);
    PainelCliEnd->AdicionarCampo(campo("cliendmuncod"), EditCliEndMunCod, false, 1);
    PainelCliEnd->AdicionarCampo(campo("mundes"), EditCliEndMunDes, false, 1);
    PainelCliEnd->AdicionarCampo(campo("munufsigla"), EditCliEndMunUF, false, 1);
    PainelCliEnd->AdicionarCampo(campo("cliendcep"), EditCliEndCEP, false, 1);
    PainelCliEnd->AdicionarCampo(campo("cliendfone"), EditCliEndFone, false, 1);
    PainelCliEnd->AdicionarCampo(campo("cliendinvestidor"), EditCliEndInvestidor, false, 2);
    // What is missing is named before the row is touched (an empty code is no number).
    PainelCliEnd->AntesConfirmar = [this] {
        // Ties the columns to be checked to their editors, so the check reads what was typed and
        // not what the row holds. A column missing from this table gives a null editor, so a new
        // required column has to be added here too.
        const QHash<QString, QWidget *> editores = {
            {QStringLiteral("cliendseq"), EditCliEndSeq},
            {QStringLiteral("cliendtipo"), ComboCliEndTipo},
            {QStringLiteral("cliendrua"), EditCliEndRua},
            {QStringLiteral("cliendbai"), EditCliEndBai},
            {QStringLiteral("cliendmuncod"), EditCliEndMunCod},
            {QStringLiteral("cliendloccod"), EditCliEndLocCod}};
        // The function refers to the local table above, so it can be used only while
        // VerificaOutroEndereco is running and must not be kept.
        listas_->VerificaOutroEndereco(
            [&editores](const QString &coluna) { return TextoControle(editores.value(coluna)); });
    };
    // Added by hand because this edit does not go through ConfirmaComEnter, which registers the
    // confirming edits of the other lists.
    confirmadores_ << EditCliEndInvestidor;
    chaves_ << EditCliEndSeq;
    comuns_ << EditCliEndSeq << ComboCliEndTipo << EditCliEndRua << EditCliEndNro << EditCliEndBai
            << EditCliEndInstituicao << EditCliEndLocCod << bbCliEndLoc << EditCliEndMunCod
            << bbCliEndMun << EditCliEndCEP << EditCliEndFone << EditCliEndInvestidor;
    return grupo;
}

// ---------------------------------------------------------------- state

void TPaineisListasCliente::AtualizaEstado()
{
    const bool editando = Editando();
    const bool gerencial = tela_->PrivilegioGerencial();
    // Emptied first: an edit disabled with the focus is left without a key to look up.
    for (TEdit *chave : std::as_const(chaves_))
        chave->SetText(QString());
    // The descriptions go together with the codes just emptied, so no name is left beside a blank
    // code.
    for (const auto &entrada : entradas_)
        for (QWidget *descricao : std::as_const(entrada->Descricoes))
            DefineTextoControle(descricao, QString());
    HabilitaControles(comuns_, editando);
    // Both conditions are needed: a user without the managerial privilege sees these controls
    // disabled even while editing the client.
    HabilitaControlesCor(gerenciais_, editando && gerencial, clWindow);
    // The price book panel is set up only if it was built.
    if (GroupBoxLivros) {
        // The group depends on the privilege alone, so its grid can be browsed when the client is
        // not being edited; the lines below then keep it read-only.
        GroupBoxLivros->SetEnabled(gerencial);
        DBGridCliLP->SetReadOnly(!editando);
        TColumn *livro = DBGridCliLP->Columns()[2];
        livro->SetReadOnly(!editando);
        // The book column takes the usual edit colour only while it can be changed, and otherwise
        // the one used for the read-only descriptions.
        livro->SetColor(editando ? clWindow : clInfoBk);
    }
}
