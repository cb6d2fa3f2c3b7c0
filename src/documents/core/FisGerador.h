#pragma once

// Text-level XML: TGerador writes a document tag by tag into a string, formatting each value by
// field type and collecting alerts instead of raising; TLeitor reads such texts back by plain
// substring search, group by group.

#include "documents/core/TipoCampoXml.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TGeradorOpcoes
{
public:
    QChar DecimalChar = u'.';
    bool SomenteValidar = false;
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    int NivelAtual = 0;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    QString FormatoAlerta = QString::fromLatin1(FormatoAlertaPadrao);
    QString QuebraLinha;
};

class TGerador
{
public:
    QString ArquivoFormatoXML;
    QString ArquivoFormatoTXT;
    QStringList LayoutArquivoTXT;
    QStringList ListaDeAlertas;
    QString CaminhoNivel;
    QString IDNivel;
    TGeradorOpcoes Opcoes;
    QString Prefixo;
    QString TagsSemRecuo; // "|prefixo1|prefixo2|"

    // An opening tag, or a closing one when tag begins with "/"; tag may carry attributes and
    // end with "/". mudaNivel is false only for the XML declaration ("?xml version=... ?").
    void EscreverGrupo(const QString &tag, const QString &id = QString(), bool mudaNivel = true);
    // One element with a value; ocorrencia 1 required, 0 optional, negative skips the call.
    void EscreverCampo(TTipoCampoXml tipo, const QString &id, const QString &tag, int min, int max,
                       int ocorrencia, const Variant &valor, const QString &descricao = QString(),
                       bool filtrarTexto = true, const QString &atributo = QString());
    void AdicionarAlerta(const QString &id, const QString &tag, const QString &descricao,
                         const QString &mensagem);
    void EscreverTexto(const QString &texto) { ArquivoFormatoXML += texto; }

    void SelecionarLinhasTXT(const QString &id);
    void PreencherCampoTXT(const QString &nome, const QString &valor);

private:
    bool SemRecuo(const QString &texto) const;
    QString Recuo() const;
};

class TLeitor
{
public:
    TLeitor();

    QString Arquivo;
    QString Grupo;
    QStringList Niveis; // 0..10
    bool FloatIsIntString = false;

    // The file's lines joined with CR LF (UTF-8, or Windows-1252 when not valid UTF-8).
    bool CarregarArquivo(const QString &nomeArquivo);
    // The ocorrencia-th group of level nivel-1 opening with tag and closed by tagFim (tag when
    // empty); also stored in Grupo and at level nivel. Empty when there is none.
    QString ExtrairGrupo(int nivel, const QString &tag, const QString &tagFim = QString(),
                         int ocorrencia = 1);
    // The value of the first element tag in Grupo, converted by type.
    Variant LerCampo(TTipoCampoXml tipo, const QString &tag, const QString &tagParada = QString());
    // The value of attribute nome ("Id" or "Id=") in Grupo, from the first tag when given.
    Variant LerAtributo(const QString &nome, const QString &tag = QString());

private:
    // Where the last ExtrairGrupo over a level's text stopped skipping: the text (kept, so its
    // data is never another text's), the closing tag, the groups skipped and the position after
    // the last of them (-1 past the end).
    struct TSalto
    {
        QString texto;
        QString tagFim;
        int pulados = 0;
        qsizetype posicao = 0;
    };
    std::array<TSalto, 10> saltos_;

    // The positions of "<" in a text, found once per text: every search of a tag visits only
    // them. One place per level (0 to 10, the text ExtrairGrupo reads), and one more for a Grupo
    // that is no level's text (vaga -1: any place that holds the text, else that one). Each
    // keeps its text, so its data is never another text's.
    struct TIndice
    {
        QString Texto;
        std::vector<qsizetype> Posicoes;
    };
    const std::vector<qsizetype> &Indice(const QString &texto, int vaga);
    std::array<TIndice, 12> indices_;
};
