#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TRawPrinter;

// The company a fiscal listing is about (its header lines): name, state registration and
// CNPJ as stored.
struct TEmpresaListagem
{
    QString Nome;
    QString Inscricao;
    QString CNPJ;
};

// A paged, boxed plain-text listing of the fiscal books, written whole either to a dot-matrix
// printer port or to a text file on the desktop that is then opened for the user. Each listing
// derives from it with its layout and data; the frame counts the lines, breaks the pages and
// sends the printer's set-up and form feeds.
//
// A page holds at most LinhasPorPagina counted lines, its header included; ImprimeLinha on a
// full page first breaks it: the margin and a rule of LarguraRegra hyphens (not counted), a form
// feed on a port, the page number + 1 and the header again. The total block goes to a new page
// when its lines do not fit on the current one.
//
// Whole or nothing: the output goes through one TRawPrinter per GeraListagem and is delivered
// at its end; a run that fails delivers nothing (an earlier file of that name is left as it was,
// a port receives nothing of that copy) and opens no viewer.
class TListagemTextoFiscal
{
public:
    TListagemTextoFiscal();
    virtual ~TListagemTextoFiscal();
    TListagemTextoFiscal(const TListagemTextoFiscal &) = delete;
    TListagemTextoFiscal &operator=(const TListagemTextoFiscal &) = delete;

    // "<Arquivo>": the desktop file.
    static const QString DestinoArquivo;
    // What a port receives first: draft quality, 10 cpi, condensed, 1/8" line spacing
    // (1B 78 00 1B 50 1B 0F 1B 30).
    static const QByteArray ConfiguracaoPorta;

    // Written before every line and before the page-break rule.
    QString Margem;
    int LarguraRegra = 135;
    int LinhasPorPagina = 80;
    // The text of "Página Inicial": the number of the first page, 1 when empty or not a number.
    QString PaginaInicial;

    // The whole listing once to `destino`, a printer port or "<Arquivo>"; the file is opened
    // with the system's viewer once delivered. Failures raise, nothing delivered.
    void GeraListagem(const QString &destino);

    // The run of a listing screen. `arquivo`: the wait window "Processando Dados" and the
    // desktop file. Otherwise the printer dialog (cancelled: nothing happens, false), the wait
    // window "Imprimindo Relatório" and one listing per copy. The wait window is closed also when
    // a failure leaves (the failure then raises). True when something was delivered.
    bool Executa(bool arquivo);

    // The desktop file of this listing.
    QString CaminhoArquivo() const;

    // Writes the margin and `texto`, breaking the page first when it is full.
    void ImprimeLinha(const QString &texto);
    // Ends the page (rule, form feed on a port) and starts the next one with its header.
    void NovaPagina();
    // The header of the current page; the line count starts again from it.
    void ImprimeCabecalho();
    // The total block, on a new page when it does not fit on this one.
    void ImprimeTotal();

    int Pagina() const { return pagina_; }
    // Counted lines written on the current page.
    int LinhasNaPagina() const { return linhas_; }
    bool EmPorta() const { return emPorta_; }

    // The first page's number `PaginaInicial` stands for.
    static int NumeroPaginaInicial(const QString &texto);

    // The company's header data.
    static TEmpresaListagem LeEmpresa(int empresa);

    // Layout helpers: an amount formatted `mascara` (pt-BR), aligned in `largura`; a text
    // aligned ('e', 'd', 'c') in `largura`, never cut; the CNPJ (or CPF) formatted.
    static QString Valor(double valor, int largura,
                         const QString &mascara = QStringLiteral("#,##0.00 "));
    static QString Alinha(const QString &texto, int largura, QChar modo);
    static QString CNPJFormatado(const QString &documento);
    static QString Traco(int n);

protected:
    // The listing's file name in the desktop folder ("LFListaCFOP01-03-2009ate31-03-2009.txt").
    virtual QString NomeArquivo() const = 0;
    // Reads what the listing needs before its header is written (the database: a failure here
    // leaves nothing written).
    virtual void LeDados() = 0;
    // The header lines of the current page.
    virtual QStringList LinhasCabecalho() const = 0;
    // The body: the detail lines through ImprimeLinha.
    virtual void ImprimeCorpo() = 0;
    // The total block's lines.
    virtual QStringList LinhasTotal() const = 0;
    // Frees what LeDados read (after the listing, also after a failure).
    virtual void Libera() {}

private:
    std::unique_ptr<TRawPrinter> saida_;
    bool emPorta_ = false;
    int pagina_ = 1;
    int linhas_ = 0;
};
