// Text that may hold paths, shown with a line break allowed after every separator: a long path
// wraps between folder names, and words are never cut.

import { Fragment } from 'react'
import { piecesAfterSeparators } from '../model/path'

export function WrappedPath({ text }: { text: string }) {
  return (
    <>
      {piecesAfterSeparators(text).map((piece, at) => (
        <Fragment key={at}>
          {piece}
          <wbr />
        </Fragment>
      ))}
    </>
  )
}
