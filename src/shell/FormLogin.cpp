/*
 * Asks for company, user and password and repeats until a login passes or the user gives up.
 * EfetuaLogin keeps one dialog alive over all attempts, so the typed values survive a refused one.
 * Closing the dialog runs FormClose, which sets the session's company before ShowModal returns;
 * the password check and AplicaEmpresaSessao therefore already work with the chosen company. Each
 * new showing runs FormShow again, which reloads the company list and selects the remembered
 * entry. The key handlers share two flags, from which the Caps Lock warning is worked out.
 */
#include "shell/FormLogin.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/system/UtilSistema.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Processes.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "shell/Login.h"

#include <QPainter>
#include <QUrl>

#include <memory>

QPointer<TFormLogin> FormLogin;

namespace {

// Draws the support icon in memory, a white question mark on a blue disc, so no picture file is
// needed.
QImage ImagemSuporte()
{
    QImage imagem(32, 32, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x00, 0x66, 0xb3));
    p.setPen(Qt::NoPen);
    // One pixel stays free on each side, which leaves room for the smoothed edge of the disc.
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setPen(Qt::white);
    QFont fonte = p.font();
    fonte.setBold(true);
    // A size in pixels keeps the sign in proportion to the 32-pixel image whatever the screen's
    // resolution.
    fonte.setPixelSize(20);
    p.setFont(fonte);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    return imagem;
}

TLabel *NovoRotulo(QWidget *pai, const char *nome, const QString &texto, int left, int top)
{
    auto *rotulo = new TLabel(texto, pai);
    rotulo->SetName(QString::fromLatin1(nome));
    rotulo->move(left, top);
    rotulo->adjustSize();
    return rotulo;
}

} // namespace

QString EnderecoSuporteOnline()
{
    return QStringLiteral("https://www.orvalek.com.br/suporte-online");
}

TFormLogin::TFormLogin(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormLogin"));
    SetCaption(QStringLiteral("Orvalek - Sistema Integrado de Gestão"));
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(400, 300);

    PanelFundo = new TPanel(this);
    PanelFundo->SetName(QStringLiteral("PanelFundo"));
    PanelFundo->SetBounds(0, 0, 400, 300);
    PanelFundo->SetColor(clWhite);
    PanelFundo->setFrameShape(QFrame::Box);

    LabelTitulo = NovoRotulo(PanelFundo, "LabelTitulo", Caption(), 24, 18);
    LabelTitulo->Font().SetSize(12);
    LabelTitulo->Font().SetStyle(fsBold);
    LabelTitulo->Font().SetColor(TColor(0x804000));
    // The label was sized for the default font when it was created; the larger bold font needs a
    // new measurement or the title would be cut.
    LabelTitulo->adjustSize();

    LabelEmpresa = NovoRotulo(PanelFundo, "LabelEmpresa", QStringLiteral("Empresa:"), 24, 62);
    ComboEmp = new TComboBox(PanelFundo);
    ComboEmp->SetName(QStringLiteral("ComboEmp"));
    ComboEmp->SetStyle(csDropDownList);
    ComboEmp->SetBounds(24, 80, 352, 24);

    LabelUsuario = NovoRotulo(PanelFundo, "LabelUsuario", QStringLiteral("Usuário:"), 24, 114);
    EditUsuario = new TEdit(PanelFundo);
    EditUsuario->SetName(QStringLiteral("EditUsuario"));
    EditUsuario->SetHint(QStringLiteral("Usuário:"));
    EditUsuario->SetBounds(24, 132, 352, 24);

    LabelSenha = NovoRotulo(PanelFundo, "LabelSenha", QStringLiteral("Senha:"), 24, 166);
    EditSenha = new TEdit(PanelFundo);
    EditSenha->SetName(QStringLiteral("EditSenha"));
    EditSenha->SetHint(QStringLiteral("Senha:"));
    EditSenha->SetPasswordChar(QLatin1Char('*'));
    EditSenha->SetBounds(24, 184, 352, 24);

    const QString avisoCaps = QStringLiteral("A tecla CAPS LOCK está ativada!");
    LabelCapsLock =
        NovoRotulo(PanelFundo, "LabelCapsLock",
                   QStringLiteral("A tecla CAPS LOCK está ativada. Isso pode fazer"), 24, 212);
    LabelCapsLock2 =
        NovoRotulo(PanelFundo, "LabelCapsLock2",
                   QStringLiteral("com que você digite a senha incorretamente"), 24, 226);
    for (TLabel *rotulo : {LabelCapsLock, LabelCapsLock2}) {
        rotulo->Font().SetColor(clRed);
        rotulo->SetHint(avisoCaps);
        rotulo->SetVisible(false);
    }

    spEntrar = new TSpeedButton(PanelFundo);
    spEntrar->SetName(QStringLiteral("spEntrar"));
    spEntrar->SetCaption(QStringLiteral("Entrar"));
    spEntrar->SetBounds(196, 252, 86, 30);
    // The buttons stay out of the tab order, so Tab moves among the company, user and password
    // boxes; Enter in the password box confirms.
    spEntrar->SetTabStop(false);
    spEntrar->SetFlat(false);
    spSair = new TSpeedButton(PanelFundo);
    spSair->SetName(QStringLiteral("spSair"));
    spSair->SetCaption(QStringLiteral("Sair"));
    spSair->SetBounds(290, 252, 86, 30);
    spSair->SetTabStop(false);
    spSair->SetFlat(false);

    Image1 = new TImage(PanelFundo);
    Image1->SetName(QStringLiteral("Image1"));
    Image1->SetHint(QStringLiteral("Suporte Online"));
    Image1->SetPicture(ImagemSuporte());
    Image1->SetBounds(24, 250, 32, 32);
    Image1->setCursor(Qt::PointingHandCursor);

    setTabOrder(ComboEmp, EditUsuario);
    setTabOrder(EditUsuario, EditSenha);

    OnCreate = [this](QObject *s) { FormCreate(s); };
    OnShow = [this](QObject *s) { FormShow(s); };
    OnActivate = [this](QObject *s) { FormActivate(s); };
    OnClose = [this](QObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](QObject *s, QChar &k) { FormKeyPress(s, k); };
    OnKeyUp = [this](QObject *s, int &k, TShiftState sh) { FormKeyUp(s, k, sh); };
    // Neither button checks anything: it sets the modal result, which ends ShowModal, and
    // EfetuaLogin goes on from there.
    spEntrar->OnClick = [this](QObject *) { SetModalResult(mrOk); };
    spSair->OnClick = [this](QObject *) { SetModalResult(mrCancel); };
    Image1->OnClick = [this](QObject *s) { Image1Click(s); };
}

// Takes the nearest of the two separators as the end of the code. For "12 - Matriz" the blank is
// at 2 and the dash at 3, so "12" gives 12; "7-Filial" gives 7. An empty text, or one that begins
// with a dash, leaves nothing to convert and gives 0.
int TFormLogin::CodigoEmpresaEntrada(const QString &entrada)
{
    const QString texto = Trim(entrada);
    qsizetype fim = texto.size();
    for (const QChar separador : {QLatin1Char(' '), QLatin1Char('-')}) {
        const qsizetype posicao = texto.indexOf(separador);
        if (posicao >= 0 && posicao < fim)
            fim = posicao;
    }
    return StrToIntDef(texto.left(fim), 0);
}

void TFormLogin::AtualizaCapsLock()
{
    LabelCapsLock->SetVisible(capsLock_);
    LabelCapsLock2->SetVisible(capsLock_);
}

void TFormLogin::FormCreate(QObject *)
{
    // Only the user name is filled in beforehand. This is done at creation, not at each showing,
    // so a name typed in a refused attempt is not overwritten.
    EditUsuario->SetText(LeRegistro(QStringLiteral("usuario")));
}

void TFormLogin::FormShow(QObject *)
{
    // Runs at each showing, also when the dialog comes back after a refused login.
    AtualizaCapsLock();
    CarregaEmpresas();
    // The main form's tables are read into the server's caches while the user types.
    if (!aquecido_)
        aquecido_ = AqueceConexaoLogin(dbvux());
}

// Fills the list with entries of the form "code name", which CodigoEmpresaEntrada can take apart
// again, and selects the remembered company. With the entries "1 Matriz" and "3 Filial" and 3
// remembered, index 1 is selected.
void TFormLogin::CarregaEmpresas()
{
    ComboEmp->Clear();
    std::unique_ptr<TQuery> empresas =
        AbreConsultaSQL(QStringLiteral("select empparcod,parfan from emp "
                                       "join par on parcod = empparcod order by empparcod"),
                        QString());
    for (empresas->First(); !empresas->Eof(); empresas->Next())
        ComboEmp->Items().Add(empresas->Fields(0).AsString() + QLatin1Char(' ') +
                              empresas->Fields(1).AsString());
    const int lembrada = StrToIntDef(Trim(LeRegistro(QStringLiteral("empresa"))), 0);
    // The first company is the fallback when the remembered one is missing from the list; -1
    // selects nothing when the list is empty.
    int indice = ComboEmp->Items().Count() > 0 ? 0 : -1;
    for (int i = 0; i < ComboEmp->Items().Count(); ++i)
        if (CodigoEmpresaEntrada(ComboEmp->Items()[i]) == lembrada) {
            indice = i;
            break;
        }
    ComboEmp->SetItemIndex(indice);
}

void TFormLogin::FormActivate(QObject *)
{
    // Paints the dialog at once instead of waiting for the event loop.
    repaint();
    if (EditUsuario->CanFocus())
        EditUsuario->SetFocus();
    else
        SetActiveControl(EditUsuario);
}

void TFormLogin::FormClose(QObject *, TCloseAction &)
{
    // An empty selection gives company 0. This must stay in the close handler, because the login
    // check that follows uses the session's company.
    DefineEmpresaSessao(CodigoEmpresaEntrada(ComboEmp->Text()));
    // Remembering the company is a convenience: the login never depends on it.
    try {
        GravaRegistro(QStringLiteral("empresa"), QString::number(Sessao.CodigoEmpresa));
    } catch (const Exception &) {
    }
}

void TFormLogin::FormKeyDown(QObject *, int &key, TShiftState shift)
{
    // FormKeyPress receives no shift state, so it is noted here for the character that follows.
    shiftPressionado_ = shift.testFlag(ssShift);
    if (key == VK_RETURN) {
        if (EditUsuario->hasFocus()) {
            // Enter is consumed in both boxes: in the user box it moves on to the password, in the
            // password box it confirms the dialog.
            key = 0;
            EditSenha->SetFocus();
        } else if (EditSenha->hasFocus()) {
            key = 0;
            SetModalResult(mrOk);
        }
    } else if (key == VK_ESCAPE) {
        key = 0;
        // Closing this way does not give mrOk, so EfetuaLogin ends its loop and returns false.
        Close();
    }
}

// Caps Lock cannot be asked of every platform: a letter typed in upper case without Shift, or
// in lower case with it, tells that it is on.
void TFormLogin::FormKeyPress(QObject *, QChar &key)
{
    // Letters without case tell nothing and are skipped. "A" without Shift gives true, "A" with
    // Shift gives false and "a" with Shift gives true. The labels change only when the key is
    // released.
    if (key.isLetter() && key.isUpper() != key.isLower())
        capsLock_ = key.isUpper() != shiftPressionado_;
}

void TFormLogin::FormKeyUp(QObject *, int &key, TShiftState shift)
{
    shiftPressionado_ = shift.testFlag(ssShift);
    // Releasing Caps Lock itself flips the assumed state; if the assumption was wrong, the next
    // typed letter corrects it.
    if (key == VK_CAPITAL)
        capsLock_ = !capsLock_;
    AtualizaCapsLock();
}

void TFormLogin::Image1Click(QObject *)
{
    OpenUrl(QUrl(EnderecoSuporteOnline()));
}

bool EfetuaLogin()
{
    FormLogin = CreateForm<TFormLogin>();
    // Owns the dialog until the function ends. The global pointer only observes it and becomes
    // null when it is destroyed.
    std::unique_ptr<TFormLogin> dono(FormLogin.data());
    bool resultado = false;
    for (;;) {
        if (FormLogin->ShowModal() != mrOk)
            break;
        // Whatever is thrown in here is caught inside the loop and leads to another showing. An
        // EAbort is passed over in silence; other exceptions are shown first.
        try {
            const QString login = FormLogin->EditUsuario->Text();
            const int usuario =
                ConfereLogin(login, FormLogin->EditSenha->Text(), [](const QString &pergunta) {
                    // Questions that come up during the check are put to the user here, and only a
                    // Yes counts as consent.
                    return MostraMensagem(pergunta, MENS_CONFIRMACAO) == mrYes;
                });
            // The login has passed the check at this point, but filling the session can still
            // fail, hence the inner try around these two steps.
            try {
                DefineUsuarioLogado();
                AplicaEmpresaSessao(dbvux());
            } catch (...) {
                // The session row just opened goes with the failed login.
                if (login != LoginSuporte)
                    EncerraSessaoAberta(usuario);
                // Rethrown so that the outer handlers show the error and the dialog comes back.
                throw;
            }
            resultado = true;
            break;
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            MostraTextoExcecao(e);
        } catch (const std::exception &e) {
            MostraMensagem(QString::fromUtf8(e.what()), MENS_ADVERTENCIA);
        }
    }
    return resultado;
}
