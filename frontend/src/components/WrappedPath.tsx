// Text that may hold paths, shown so that a long path wraps between folder names: each piece up
// to a separator is kept on one line when it fits. Names are never cut at a hyphen or inside a
// word, and a piece longer than a whole line still wraps rather than widening its box.

import { piecesAfterSeparators } from '../model/path'

export function WrappedPath({ text }: { text: string }) {
  const pieces = piecesAfterSeparators(text)
  if (pieces.length === 1) return text
  // A line may break between two of these boxes and, only when one alone is wider than the line,
  // inside it.
  return pieces.map((piece, at) => (
    <span key={at} className="inline-block max-w-full break-words">
      {piece}
    </span>
  ))
}
