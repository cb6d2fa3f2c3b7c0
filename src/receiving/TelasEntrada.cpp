/*
 * Builds the widgets that the entry screens have in common and runs the dialogue around their
 * instalments and deletions. The builders create named editors under a parent the caller gives,
 * place them in its grid and hand back the pointers. For a typed instalment, one function decides
 * whether Enter may proceed, one compares the due date with the purchase order, one writes the row
 * and one offers a listed row for change or removal. Nothing is remembered between calls: editors,
 * datasets and callbacks come in as arguments, and the user's answers come back as return values
 * or exceptions.
 */
#include "receiving/TelasEntrada.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "receiving/EditoresNF.h"
#include "receiving/PaineisEntrada.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace entrada {

// The condition is appended after arg() has run, so a percent sign inside `nota` is never taken
// for a placeholder. Its parameters :0 to :3 stay in the text for the caller to fill, and it
// stands in the join's "on" clause, so rows of other headers drop out of the inner join.
QString DetalheDaNota(const char *tabela, const char *chave, const QString &nota)
{
    return QStringLiteral("select %1.* from %1 join nf on nfcod = %2 and ")
               .arg(QLatin1String(tabela), QLatin1String(chave)) +
           nota;
}

TLabel *Rotulo(QWidget *pai, const QString &texto, const char *nome)
{
    auto *l = new TLabel(texto, pai);
    if (nome)
        l->setObjectName(QString::fromLatin1(nome));
    return l;
}

TEdit *NovoEdit(QWidget *pai, const char *nome, int largura)
{
    auto *e = new TEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (largura > 0)
        e->setFixedWidth(largura);
    return e;
}

TTabSheet *NovaPagina(TPageControl *paginas, const char *nome, const char *titulo)
{
    auto *t = new TTabSheet(paginas);
    t->setObjectName(QString::fromLatin1(nome));
    // Captions are decoded as UTF-8 because they may carry accents; read as Latin-1, an accented
    // letter would show as two characters. Latin-1 is enough for a plain ASCII object name.
    t->SetCaption(QString::fromUtf8(titulo));
    return t;
}

TComboBox *NovoModeloNota(QWidget *pai)
{
    auto *modelo = new TComboBox(pai);
    modelo->setObjectName(QStringLiteral("cbModelo"));
    modelo->Items().Add(QStringLiteral("55 - NFe"));
    modelo->Items().Add(QStringLiteral("01 - Formulário"));
    modelo->SetItemIndex(0);
    return modelo;
}

// `chave` doubles as the marker of the first field: while it is null the editor being built is the
// access key. `linha` moves on by one per field, so four fields starting at row 3 leave it at 7.
// An empty `campos` returns null and leaves `linha` as it was.
TDBEdit *NovosCamposNFe(QWidget *pai, QGridLayout *grade, int &linha, TDataSource *fonte,
                        std::span<const TCampoNFe> campos, bool chaveDigitavel)
{
    TDBEdit *chave = nullptr;
    for (const TCampoNFe &c : campos) {
        const bool primeiro = !chave;
        // The key may come pasted with its blanks: the save keeps its digits.
        TDBEdit *e =
            NovoDBEdit(pai, c.Nome, fonte, c.Coluna, primeiro ? 60 : 0, primeiro ? 360 : 260);
        // Typing needs both conditions, so with `chaveDigitavel` false the key is read-only like
        // the rest.
        e->SetReadOnly(!(primeiro && chaveDigitavel));
        grade->addWidget(Rotulo(pai, QString::fromUtf8(c.Titulo)), linha, 0);
        grade->addWidget(e, linha++, 1, Qt::AlignLeft);
        if (primeiro)
            chave = e;
    }
    return chave;
}

QHBoxLayout *LinhaCobrancaOutroDocumento(QWidget *painel, TEdit *cobranca, TSpeedButton *lista,
                                         TEdit *descricao, TEdit *valor, TEdit *vencimento)
{
    return LinhaControles({Rotulo(painel, QStringLiteral("Tipo de Cobrança"), "LabelTCOD"),
                           cobranca, lista, descricao,
                           Rotulo(painel, QStringLiteral("Valor Total")), valor,
                           Rotulo(painel, QStringLiteral("Vencimento")), vencimento});
}

// Filters single characters only, so a text such as "99/99" gets through here; whether it is a
// date is decided when the text is converted.
void FiltraTeclaData(QChar &key)
{
    if (key != QLatin1Char('/'))
        FiltraTeclaNumerica(key);
}

void AceitaValor(TCustomEdit *editor)
{
    // The text is read at each key press, not when the handler is set, so the filter judges the
    // new key against what the box holds at that moment.
    editor->OnKeyPress = {editor, [editor](QObject *, QChar &key) {
                              FiltraTeclaDecimal(key, editor->Text(), false, false);
                          }};
}

// Each box takes two grid rows, caption above editor, five boxes across. The eighth box has n = 7,
// so its caption goes to row 2, its editor to row 3, both in column 2. A column name listed twice
// would leave only the later editor in `editores`.
void MontaCaixasValores(QWidget *pai, QGridLayout *grade, TDataSource *fonte,
                        std::span<const char *const[3]> caixas, QHash<QString, TDBEdit *> &editores)
{
    int n = 0;
    for (const auto &c : caixas) {
        TDBEdit *e = NovoDBEdit(pai, c[0], fonte, c[1], 0, 100);
        editores.insert(QString::fromLatin1(c[1]), e);
        AceitaValor(e);
        grade->addWidget(Rotulo(pai, QString::fromUtf8(c[2])), (n / 5) * 2, n % 5);
        grade->addWidget(e, (n / 5) * 2 + 1, n % 5);
        ++n;
    }
}

// `memo` is an output: whatever it pointed to before is overwritten. The new memo sits in the
// box's layout and so belongs to the box, and the pointer is valid only as long as the box lives.
TGroupBox *NovaObservacao(QWidget *pai, TMemo *&memo)
{
    auto *obs = new TGroupBox(pai);
    obs->SetCaption(QStringLiteral("Observação"));
    memo = new TMemo(obs);
    memo->setObjectName(QStringLiteral("Mnfobs"));
    (new QVBoxLayout(obs))->addWidget(memo);
    return obs;
}

TDBGrid *GradeParcelas(QWidget *pai, const char *nome, TDataSource *fonte)
{
    // TCDes does not carry the instalment prefix; the dataset behind `fonte` has to supply it
    // beside the nfpg columns. OfereceParcelaListada reads the same field.
    TDBGrid *grade = GradeColunas(pai, nome, fonte,
                                  {{"nfpgcod", "Parc.", 50},
                                   {"nfpgtccod", "Cobr.", 50},
                                   {"TCDes", "Descrição", 200},
                                   {"nfpgv", "Valor", 90},
                                   {"nfpgdvenc", "Vencimento", 90}});
    grade->SetReadOnly(true);
    return grade;
}

// Qt's default tab order follows creation order, so moving these lines also changes the path of
// Tab through the panel.
TEditoresParcela NovosEditoresParcela(QWidget *painel, const char *numero, const char *valor,
                                      const QString &dicaLista, int larguraVencimento)
{
    TEditoresParcela e;
    e.Numero = NovoEdit(painel, numero, 40);
    e.Cobranca = NovoEdit(painel, "EditTCCod", 40);
    e.Lista = NovoBotaoLista(painel, "bbTC", dicaLista);
    e.DescricaoCobranca = NovaDescricao(painel, "EditTCDes");
    e.Valor = NovoEdit(painel, valor, 80);
    e.Vencimento = NovoEdit(painel, "MkVenc", larguraVencimento);
    return e;
}

void TEditoresParcela::Distribui(TEdit *&numero, TEdit *&cobranca, TSpeedButton *&lista,
                                 TEdit *&descricao, TEdit *&valor, TEdit *&vencimento) const
{
    numero = Numero;
    cobranca = Cobranca;
    lista = Lista;
    descricao = DescricaoCobranca;
    valor = Valor;
    vencimento = Vencimento;
}

// The list button holds no text and is left out. All five editors must exist, since none is tested
// for null.
void TEditoresParcela::Limpa() const
{
    for (TEdit *e : {Numero, Cobranca, DescricaoCobranca, Valor, Vencimento})
        e->Clear();
}

// Four captions cover six widgets because the code, list button and description share column 1.
// Rows `linha` and `linha` + 1 must both be free in the grid.
void PosicionaEditoresParcela(QGridLayout *grade, QWidget *pai, const TEditoresParcela &editores,
                              const TRotuloParcela (&rotulos)[4], int linha)
{
    for (int c = 0; c < 4; ++c)
        grade->addWidget(Rotulo(pai, QString::fromUtf8(rotulos[c].Texto), rotulos[c].Nome), linha,
                         c);
    grade->addWidget(editores.Numero, linha + 1, 0);
    grade->addLayout(
        LinhaControles({editores.Cobranca, editores.Lista, editores.DescricaoCobranca}), linha + 1,
        1);
    grade->addWidget(editores.Valor, linha + 1, 2);
    grade->addWidget(editores.Vencimento, linha + 1, 3);
}

// `key` is passed by reference so that the date filter can change it; Enter itself is left
// untouched. The operation is checked before the emission date, so one message at most appears per
// key press.
bool VencimentoConfirmado(QChar &key, const TDataSet &nota, bool focado)
{
    if (key != QChar(13)) {
        FiltraTeclaData(key);
        return false;
    }
    // Enter without the focus is ignored silently, before any message can appear.
    if (!focado)
        return false;
    if (nota.FieldByName(QStringLiteral("nfopnfcod")).IsNull()) {
        MostraMensagem(QStringLiteral("Informe a operação da nota fiscal de compra."),
                       MENS_ADVERTENCIA);
        return false;
    }
    if (nota.FieldByName(QStringLiteral("nfdemi")).IsNull()) {
        MostraMensagem(QStringLiteral("Informe a data de emissão da nota."), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

// The typed number only looks up a row. An empty or non-numeric text, or a number not listed,
// leads to a new row, and the typed number itself is not stored.
void GravaParcelaDigitada(TQuery *parcelas, const TEditoresParcela &editores,
                          const Variant &empresa)
{
    bool ok = false;
    const int numero = editores.Numero->Text().trimmed().toInt(&ok);
    // Locate also moves the dataset to the row it finds, which is why Edit can follow directly.
    if (ok && parcelas->Locate(QStringLiteral("nfpgcod"), numero)) {
        parcelas->Edit();
    } else {
        parcelas->Append();
        if (!empresa.IsEmpty())
            parcelas->FieldByName(QStringLiteral("nfpgnfempparcod")).SetValue(empresa);
        parcelas->FieldByName(QStringLiteral("nfpgcod")).SetAsInteger(0);
    }
    // The editors are converted while the row is already in edit or insert state, and any of the
    // three conversions may raise. Cancel then drops the half-filled row, so the dataset is not
    // left in that state, and the rethrow lets the caller learn that nothing was saved.
    try {
        parcelas->FieldByName(QStringLiteral("nfpgtccod"))
            .SetAsInteger(InteiroEditor(editores.Cobranca, QStringLiteral("Tipo de Cobrança")));
        parcelas->FieldByName(QStringLiteral("nfpgv"))
            .SetAsFloat(ValorEditor(editores.Valor, QStringLiteral("Valor")));
        parcelas->FieldByName(QStringLiteral("nfpgdvenc"))
            .SetAsDateTime(DataDigitada(editores.Vencimento->Text()));
        parcelas->Post();
    } catch (...) {
        parcelas->Cancel();
        throw;
    }
}

// "Alterar" changes nothing in the dataset: it only fills the editors. The number editor is not
// touched, so the number typed there can lead GravaParcelaDigitada back to the same row. For that
// reason `limpa` is not called in that branch.
void OfereceParcelaListada(TQuery *parcelas, TDataSource *fonte, const TEditoresParcela &editores,
                           const std::function<void()> &limpa, const QString &prefixo)
{
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // Joins the prefix and the rest of the column name: "nfpg" and "dvenc" give nfpgdvenc.
        // TCDes is read without it, being the same name under every prefix.
        auto campo = [parcelas, &prefixo](const char *nome) -> TField & {
            return parcelas->FieldByName(prefixo + QString::fromLatin1(nome));
        };
        editores.Cobranca->SetText(campo("tccod").AsString());
        editores.DescricaoCobranca->SetText(
            parcelas->FieldByName(QStringLiteral("TCDes")).AsString());
        // A null value or date becomes an empty editor; formatting it would show an amount or a
        // day that was never entered.
        editores.Valor->SetText(campo("v").IsNull()
                                    ? QString()
                                    : FormatFloat(QStringLiteral("#0.00"), campo("v").AsFloat()));
        editores.Vencimento->SetText(
            campo("dvenc").IsNull()
                ? QString()
                : FormatDateTime(QStringLiteral("dd/mm/yyyy"), campo("dvenc").AsDateTime()));
    } else if (resposta == QLatin1String("mrExcluir")) {
        parcelas->Delete();
        // The deletion may leave a gap in the numbers, so the remaining rows are renumbered before
        // `limpa` runs.
        OrdenaRenumeraDataSet(fonte, prefixo + QStringLiteral("cod"),
                              prefixo + QStringLiteral("dvenc"));
        limpa();
    } else {
        limpa();
    }
}

// Widgets are created first, then placed, then linked for Tab. The returned struct holds plain
// pointers to children of `painel`, which owns them, so it must not be used after the panel is
// gone.
TPainelOutroDocumento NovoPainelOutroDocumento(QWidget *painel, const char *operacao,
                                               const char *fornecedor, const QString &dicaOperacao,
                                               const QString &dicaFornecedor,
                                               const QString &dicaCobranca)
{
    TPainelOutroDocumento r;
    TEditoresOutroDocumento &e = r.Editores;
    auto *g = new QGridLayout(painel);
    e.Operacao = NovoEdit(painel, operacao, 50);
    r.ListaOperacao = NovoBotaoLista(painel, "bbOpNF2", dicaOperacao);
    TEdit *operacaoDes = NovaDescricao(painel, "EditOpNFDes2");
    e.Fornecedor = NovoEdit(painel, fornecedor, 60);
    r.ListaFornecedor = NovoBotaoLista(painel, "bbForn2", dicaFornecedor);
    TEdit *fornecedorDes = NovaDescricao(painel, "EditForDes2");
    // The order matters to whoever reads the list by position: operation first, supplier second.
    e.Descricoes = {operacaoDes, fornecedorDes};
    e.Numero = NovoEdit(painel, "Edit5", 80);
    e.Serie = NovoEdit(painel, "Edit6", 40);
    e.BaseICMS = NovoEdit(painel, "Edit7", 80);
    e.ValorICMS = NovoEdit(painel, "Edit8", 80);
    e.Valor = NovoEdit(painel, "Edit9", 90);
    e.Observacao = NovoEdit(painel, "EditNFODObs", 160);
    e.Emissao = NovoEdit(painel, "MKDEmi", 85);
    e.Saida = NovoEdit(painel, "MKDSaid", 85);
    e.Cobranca = NovoEdit(painel, "EditTCODCod", 40);
    r.ListaCobranca = NovoBotaoLista(painel, "bbTCOD", dicaCobranca);
    e.CobrancaDes = NovaDescricao(painel, "EditTCODDes");
    e.Vencimento = NovoEdit(painel, "MKVencDesp", 85);
    g->addWidget(Rotulo(painel, QStringLiteral("Operação")), 0, 0);
    g->addLayout(LinhaControles({e.Operacao, r.ListaOperacao, operacaoDes}), 0, 1);
    g->addWidget(Rotulo(painel, QStringLiteral("Fornecedor")), 0, 2);
    g->addLayout(LinhaControles({e.Fornecedor, r.ListaFornecedor, fornecedorDes}), 0, 3);
    // This row and the next two span all four columns, so their captions need not line up with the
    // operation and supplier above.
    g->addLayout(LinhaControles({Rotulo(painel, QStringLiteral("Nota Fiscal")), e.Numero,
                                 Rotulo(painel, QStringLiteral("Serie")), e.Serie,
                                 Rotulo(painel, QStringLiteral("Dt. Emissão")), e.Emissao,
                                 Rotulo(painel, QStringLiteral("Dt. Saída")), e.Saida}),
                 1, 0, 1, 4);
    g->addLayout(LinhaControles({Rotulo(painel, QStringLiteral("B. Cálc. ICMS")), e.BaseICMS,
                                 Rotulo(painel, QStringLiteral("Valor ICMS")), e.ValorICMS,
                                 Rotulo(painel, QStringLiteral("Observação")), e.Observacao}),
                 2, 0, 1, 4);
    g->addLayout(LinhaCobrancaOutroDocumento(painel, e.Cobranca, r.ListaCobranca, e.CobrancaDes,
                                             e.Valor, e.Vencimento),
                 3, 0, 1, 4);
    // Spare width goes to column 3, where the supplier's editors are.
    g->setColumnStretch(3, 1);
    // Enter follows the rows as laid out: the dates before the ICMS, the total before the due
    // date that adds the document.
    QWidget *anterior = e.Serie;
    // The links start at the series; the editors before it keep their creation order. Each step
    // places `w` right after `anterior`, so the pairs have to be linked from front to back.
    // Without them Tab would go from the series to the ICMS base, which was created before the
    // dates.
    for (QWidget *w :
         std::initializer_list<QWidget *>{e.Emissao, e.Saida, e.BaseICMS, e.ValorICMS, e.Observacao,
                                          e.Cobranca, e.Valor, e.Vencimento}) {
        QWidget::setTabOrder(anterior, w);
        anterior = w;
    }
    return r;
}

// True means the instalment may be accepted, either because there is nothing to check, because the
// dates agree or because the user said yes. False has already moved the focus to the editor to
// correct, when one was given.
bool ParcelaConfereComPedido(const RegistroOpnf &opnf, const QString &pedido, int empresa,
                             int parcela, int linhas, const QDate &emissao, const QDate &vencimento,
                             const QDate &previstoSemPrazo, TControl *editorPedido,
                             TControl *editorVencimento)
{
    if ((opnf.Status != QLatin1String("G") && opnf.Status != QLatin1String("GC")) ||
        !opnf.ConsistePedido)
        return true;
    if (pedido.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o pedido da nota."), MENS_ADVERTENCIA);
        if (editorPedido)
            editorPedido->SetFocus();
        return false;
    }
    // A number beyond the rows typed checks the next one.
    if (parcela > linhas + 1 || parcela < 1)
        parcela = linhas + 1;
    // The constant 1 in the second column tells a term that was found from no row at all, which a
    // term of 0 days alone could not. An order text that is not a number is looked up as 0.
    const Variant termo = RetornaValorSQL(
        QStringLiteral("Select pcpgpz, 1 from pcpg where pcpgpccod = :0 and pcpgpcempparcod = :1 "
                       "and pcpgcod = :2"),
        VarArrayOf({StrToIntDef(pedido.trimmed(), 0), empresa, parcela}));
    int dias = 0;
    QDate previsto = previstoSemPrazo;
    // Issued on 10/03 with a term of 30 days, the instalment is expected on 09/04: that date
    // passes without a question, 10/04 asks. The comparison sits inside this branch, so without a
    // term the question comes even when the typed date equals `previstoSemPrazo`.
    if (termo[1].AsInteger() == 1) {
        dias = termo[0].AsInteger();
        previsto = emissao.addDays(dias);
        if (previsto == vencimento)
            return true;
    }
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // Only an explicit Yes accepts the difference; any other way of closing the question counts as
    // a refusal.
    if (MostraMensagem(QStringLiteral("Prazo informado no pedido: ") + QString::number(dias) +
                           QStringLiteral(" dia(s).\r\nVencimento previsto de acordo com a data de "
                                          "emissão da NF: ") +
                           previsto.toString(formato) +
                           QStringLiteral("\r\nVencimento informado nas condições de pagamento da "
                                          "NF: ") +
                           vencimento.toString(formato) +
                           QStringLiteral("\r\nData de vencimento não confere com a negociação do "
                                          "pedido.\r\nDeseja continuar com a entrada mesmo "
                                          "assim?"),
                       MENS_CONFIRMACAO) == mrYes)
        return true;
    if (editorVencimento)
        editorVencimento->SetFocus();
    return false;
}

bool ConfirmaExclusaoNota(const QString &status, const std::function<bool()> &confereAtualizada)
{
    // A typed entry ends here: neither the job function nor `confereAtualizada` is consulted. Any
    // status other than "NA" takes the longer path below.
    if (status == QLatin1String("NA"))
        return MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                              MENS_CONFIRMACAO) == mrYes;
    // The job function is read from the database on each call, so a change to the user's record
    // counts from the next deletion on.
    const int funcao =
        RetornaValorSQL(QStringLiteral("select funfunccod from fun where funparcod=:0"),
                        Sessao.CodigoUsuario)
            .AsInteger();
    if (funcao != 1 && funcao != 16) {
        MostraMensagem(QStringLiteral("Esta Nota Fiscal já foi atualizada!"), MENS_ADVERTENCIA);
        return false;
    }
    if (MostraMensagem(QStringLiteral("Nota já atualizada!\r\nTem certeza que deseja excluir "
                                      "esta nota fiscal?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    // The extra check comes last, after the job function and the Yes, so it does not run for a
    // deletion already refused. Without a callback the Yes is enough.
    return !confereAtualizada || confereAtualizada();
}

} // namespace entrada
