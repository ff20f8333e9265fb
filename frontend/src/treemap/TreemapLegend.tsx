// The treemap's colour legend.

import { css, fileKindColours, fileKindLabels, grownColour, shrunkColour, unchangedColour, type FileKind } from './treemap-colours'
import type { ColourMode } from './treemap-draw'
import { folderFrameColour, mergedColour } from './treemap-paint'

// The same stripes as on the canvas: one diagonal for new, crossed for deleted.
const newStripes = 'repeating-linear-gradient(-45deg, rgb(255 255 255 / 0.55) 0 1.5px, transparent 1.5px 6px)'
const deletedStripes = `${newStripes}, repeating-linear-gradient(45deg, rgb(255 255 255 / 0.55) 0 1.5px, transparent 1.5px 6px)`

function Swatch({ label, background }: { label: string; background: string }) {
  return (
    <span className="inline-flex items-center gap-1">
      <span aria-hidden className="inline-block size-3 rounded-[2px] border border-black/40" style={{ background }} />
      {label}
    </span>
  )
}

const kinds = Object.keys(fileKindColours) as FileKind[]

export function TreemapLegend({ mode }: { mode: ColourMode }) {
  return (
    <div aria-label="Treemap legend" role="group" className="flex flex-wrap items-center gap-x-3 gap-y-1 text-[11px] text-muted-foreground">
      {mode === 'kind' ? (
        <>
          {kinds.map((kind) => (
            <Swatch key={kind} label={fileKindLabels[kind]} background={css(fileKindColours[kind])} />
          ))}
          <Swatch label="Folders" background={css(folderFrameColour)} />
          <Swatch label="Many small entries" background={css(mergedColour)} />
        </>
      ) : (
        <>
          <span className="inline-flex items-center gap-1">
            Shrunk
            <span
              aria-hidden
              className="inline-block h-3 w-24 rounded-[2px]"
              style={{
                background: `linear-gradient(to right, ${css(shrunkColour)}, ${css(unchangedColour)}, ${css(grownColour)})`,
              }}
            />
            Grown
          </span>
          <Swatch label="Unchanged" background={css(unchangedColour)} />
          <Swatch label="New" background={`${newStripes}, ${css(grownColour)}`} />
          <Swatch label="Deleted" background={`${deletedStripes}, ${css(shrunkColour)}`} />
        </>
      )}
    </div>
  )
}
