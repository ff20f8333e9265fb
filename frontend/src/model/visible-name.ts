// Names as the page shows them: the marks that reorder or hide text become visible escapes.

// Control characters (C0, DEL, C1), bidirectional marks, embeddings, overrides and isolates,
// and zero-width or separator marks. "abc\u202Egpj.exe" would otherwise show as "abcexe.jpg".
const INVISIBLE = /[\u0000-\u001f\u007f-\u009f\u061c\u200b\u200e\u200f\u2028-\u202e\u2066-\u2069\ufeff]/g

/** `name` with every invisible or reordering character written as "\uXXXX" ("\n" and the like
 *  for the common controls), so a name cannot pass for another. */
export function visibleName(name: string): string {
  return name.replace(INVISIBLE, (c) => {
    if (c === '\n') return '\\n'
    if (c === '\r') return '\\r'
    if (c === '\t') return '\\t'
    const code = c.charCodeAt(0)
    return code < 0x80 ? '\\x' + code.toString(16).padStart(2, '0') : '\\u' + code.toString(16).padStart(4, '0')
  })
}
