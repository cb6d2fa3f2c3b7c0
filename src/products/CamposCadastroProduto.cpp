#include "products/CamposCadastroProduto.h"

#include "core/controls/CompCtrl.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"

#include <QGridLayout>
#include <QHBoxLayout>

TLabel *CriaRotuloGrade(QGridLayout *grade, int linha, const QString &nome, const QString &texto)
{
    auto *rotulo = new TLabel(texto, grade->parentWidget());
    rotulo->SetName(nome);
    grade->addWidget(rotulo, linha, 0);
    return rotulo;
}

TDBEdit *CriaDBEditCampo(QWidget *pai, TDataSource *fonte, const QString &nome,
                         const QString &campo, int maxLength)
{
    auto *edit = new TDBEdit(pai);
    edit->SetName(nome);
    edit->SetDataSource(fonte);
    edit->SetDataField(campo);
    if (maxLength > 0)
        edit->SetMaxLength(maxLength);
    return edit;
}

TBitBtn *CriaBotaoLista(QWidget *pai, const QString &nome, const QString &hint)
{
    auto *botao = new TBitBtn(QStringLiteral("..."), pai);
    botao->SetName(nome);
    botao->SetHint(hint);
    botao->SetTabStop(false);
    botao->setMaximumWidth(30);
    return botao;
}

void PoeLinhaCodigo(QGridLayout *grade, int linha, QWidget *codigo, QWidget *botao, QWidget *mais,
                    QWidget *descricao)
{
    auto *caixa = new QHBoxLayout;
    codigo->setMaximumWidth(90);
    caixa->addWidget(codigo);
    if (botao)
        caixa->addWidget(botao);
    if (mais)
        caixa->addWidget(mais);
    if (descricao)
        caixa->addWidget(descricao, 1);
    else
        caixa->addStretch(1);
    grade->addLayout(caixa, linha, 1);
}

TSQLLookupEvent ConsultasLookup(const QString &porCodigo, const QString &listagem)
{
    return [porCodigo, listagem](QObject *, int tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = listagem;
    };
}

void LigaEditPesquisa(TEdit *edit, QObject *dono, std::function<void()> pesquisar)
{
    TCompCtrl::Cria(edit)->AceitarMaiusculas();
    const TKeyPressEvent filtro = edit->OnKeyPress;
    edit->OnKeyPress = {dono, [filtro, pesquisar](QObject *s, QChar &key) {
                            if (filtro)
                                filtro(s, key);
                            if (key != QChar(u'\r'))
                                return;
                            key = QChar();
                            pesquisar();
                        }};
}

bool TeclaBuscaGradeAceita(QChar c, bool colunaTexto)
{
    const char16_t u = c.unicode();
    if (u == 8 || u == 13 || u == 27 || c.isDigit() || u == u',' || u == u'.')
        return true;
    if (!colunaTexto)
        return false;
    return c.isLetter() || u == u' ' || u == u'"' || u == u'&' || u == u'-' || u == u'/' ||
           u == u'\\' || u == u'_';
}

TAcaoTeclaBusca TeclaBuscaGrade(QChar tecla, bool colunaTexto, QString &texto)
{
    if (tecla.isNull() || !TeclaBuscaGradeAceita(tecla, colunaTexto) || tecla == u'\r')
        return TAcaoTeclaBusca::Nenhuma;
    if (tecla == u'\x1b')
        return TAcaoTeclaBusca::Fechar;
    if (tecla == u'\b') {
        texto.chop(1);
        return TAcaoTeclaBusca::Buscar;
    }
    if (tecla == u' ' && texto.isEmpty())
        return TAcaoTeclaBusca::Nenhuma;
    if (tecla == u',' && !colunaTexto)
        tecla = u'.';
    texto += tecla.toUpper();
    return TAcaoTeclaBusca::Buscar;
}
