// The treemap the page received, read from the wire: the lean answer it paints from and the
// names that follow it, put together in the full answer's form.

import type { Page, Response } from 'playwright-core'

export interface TreemapLayout {
  count: number
  rects: number[]
  parents: number[]
  depths: number[]
  flags: number[]
  names: string[]
  /** The tiles the lean answer itself named. */
  leanNamed: number[]
}

interface LeanAnswer {
  count: number
  boxes: number[]
  runs: number[]
  flags: number[]
  named: number[]
}

/**
 * Waits for the next map the page asks for (the arguments `wanted` accepts) and its names; call
 * before the action that asks for it.
 */
export function nextTreemap(page: Page, wanted: (args: Record<string, unknown>) => boolean = () => true): Promise<TreemapLayout> {
  const asked = (name: string) => (response: Response) =>
    response.url().endsWith(`/ipc/${name}`) && wanted(response.request().postDataJSON() as Record<string, unknown>)
  const lean = page.waitForResponse(asked('treemap_layout'))
  const named = page.waitForResponse(asked('treemap_names'))
  return Promise.all([lean, named]).then(async ([layout, names]) => {
    const answer = ((await layout.json()) as { ok: LeanAnswer }).ok
    const { names: all } = ((await names.json()) as { ok: { names: string[] } }).ok
    const rects: number[] = []
    for (let at = 0; at < answer.boxes.length; at += 4) {
      const [x, y, w, h] = answer.boxes.slice(at, at + 4)
      rects.push(x, y, x + w, y + h)
    }
    const parents: number[] = []
    for (let at = 0; at < answer.runs.length; at += 2) for (let k = 0; k < answer.runs[at + 1]; k++) parents.push(answer.runs[at])
    const depths = parents.map((parent) => parent)
    for (let i = 0; i < parents.length; i++) depths[i] = parents[i] < 0 ? 0 : depths[parents[i]] + 1
    return { count: answer.count, rects, parents, depths, flags: answer.flags, names: all, leanNamed: answer.named }
  })
}
